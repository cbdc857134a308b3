#include "files/open.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <utility>
#include <vector>

#include "files/cleanup.h"

namespace bitloom {
namespace {

// A folder handle that serves only to name files in it. O_PATH needs no
// read permission on the folder, as a path wouldn't.
#if defined(O_PATH)
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
constexpr int folder_flags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The kernel's own limit on links followed in one lookup.
constexpr int max_links = 40;

// `error` is what errno said right after the open.
bool keep_unless_folder(UniqueFd opened, int error, UniqueFd* fd, std::string* err) {
  struct stat st {};
  if (error == 0 && ::fstat(opened.fd, &st) == 0 && S_ISDIR(st.st_mode)) error = EISDIR;
  if (error != 0) {
    *err = std::strerror(error);
    return false;
  }
  *fd = std::move(opened);
  return true;
}

bool same_identity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The rules by which the kernel keeps one user from steering another's
// writes through a shared sticky folder such as /tmp, as Debian turns them
// on (fs.protected_symlinks = 1, protected_fifos = 1, protected_regular =
// 2). bitloom follows links itself and opens an existing file without
// O_CREAT, so the kernel's own checks never run: they are applied here,
// whatever the running system's settings. Each holds only when the entry is
// owned by neither this user nor the folder's owner.
bool owned_by_a_stranger(const struct stat& folder, const struct stat& entry) {
  return entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

bool sticky_and_open_to(const struct stat& folder, mode_t writable_by) {
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & writable_by) != 0;
}

// A link another user planted in a sticky, world-writable folder.
bool planted_link(int folder, const struct stat& link) {
  struct stat f {};
  return ::fstat(folder, &f) == 0 && sticky_and_open_to(f, S_IWOTH) && owned_by_a_stranger(f, link);
}

// Another user's FIFO in a sticky, world-writable folder, or their regular
// file in a sticky folder that others or the group may write to.
bool planted_file(int folder, const struct stat& file) {
  struct stat f {};
  if (::fstat(folder, &f) != 0 || !owned_by_a_stranger(f, file)) return false;
  if (S_ISFIFO(file.st_mode)) return sticky_and_open_to(f, S_IWOTH);
  if (S_ISREG(file.st_mode)) return sticky_and_open_to(f, S_IWOTH | S_IWGRP);
  return false;
}

// A hard link in a sticky folder open to others (all, or its group, as for
// another user's regular file above): another user may have
// linked a file of ours there, where the kernel doesn't protect hard links
// (fs.protected_hardlinks = 0), and writing it would change that file.
bool linked_into_shared_folder(int folder, const struct stat& file) {
  struct stat f {};
  return S_ISREG(file.st_mode) && file.st_nlink > 1 && ::fstat(folder, &f) == 0 &&
         sticky_and_open_to(f, S_IWOTH | S_IWGRP);
}

constexpr const char* shared_link_reason =
    "it has another hard link and sits in a sticky folder open to others, where another user may have "
    "linked it to a file of yours";

// A link in /proc, such as /proc/self/fd/1, stands for a file some process
// has open, and its text ("pipe:[1234]", "/tmp/out.bin (deleted)") is no
// path to follow: only the kernel can open it.
bool in_proc(int folder) {
#ifdef __linux__
  constexpr long proc_super_magic = 0x9fa0;
  struct statfs fs {};
  return ::fstatfs(folder, &fs) == 0 && static_cast<long>(fs.f_type) == proc_super_magic;
#else
  (void)folder;
  return false;
#endif
}

// Puts the parts of `path` on `parts`, the first on top, ahead of those
// already there. Empty parts ("a//b") name nothing; a path that ends in a
// slash names a folder, which "." stands for.
void push_parts(const std::string& path, std::vector<std::string>* parts) {
  std::vector<std::string> backwards;
  if (!path.empty() && path.back() == '/') backwards.emplace_back(".");
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    if (begin < end) backwards.push_back(path.substr(begin, end - begin));
    if (slash == std::string::npos) break;
    end = slash;
  }
  parts->insert(parts->end(), backwards.begin(), backwards.end());
}

// Where a path's walk begins: the root for an absolute one, else the
// working folder. Negative on failure.
int walk_start(const std::string& path) {
  return ::openat(AT_FDCWD, !path.empty() && path[0] == '/' ? "/" : ".", folder_flags);
}

bool read_link(int folder, const std::string& name, std::size_t size_hint, std::string* target) {
  std::vector<char> buffer(size_hint + 2);
  for (;;) {
    const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      target->assign(buffer.data(), static_cast<std::size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);  // the link changed under us; read it again
  }
}

// Makes `name` in `folder`, empty, and watches it, as one step to a signal
// handler; 0 or the errno value. A file that can't be watched goes again at
// once, since nothing could remove it if the program ended early, and
// `err` says why; it says so too when that removal fails.
int make_watched(int folder, const std::string& name, UniqueFd* handle, int* watch, std::string* err) {
  const SignalsHeld held;
  handle->reset(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
  if (handle->fd < 0) return errno;
  struct stat made {};
  *watch = ::fstat(handle->fd, &made) != 0
               ? -1
               : watch_file({folder, name,
                             FileIdentity{static_cast<std::uint64_t>(made.st_dev),
                                          static_cast<std::uint64_t>(made.st_ino)}});
  if (*watch >= 0) return 0;
  const int error = errno;
  handle->reset();
  *err = std::strerror(error);
  if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
    *err += std::string("; the empty file made for it stays: ") + std::strerror(errno);
  }
  return error;
}

}  // namespace

bool find_place(const std::string& path, Place* place, std::string* err) {
  const auto fail = [err](int error) {
    *err = std::strerror(error);
    return false;
  };
  if (path.empty()) return fail(ENOENT);  // as open("") says
  // The path is walked one part at a time, each folder opened without
  // following links, so that every link on the way, in the folders as in
  // the last part, is followed here, under the same rules and limit. The
  // top of `parts` is the next part; a link's target goes on top.
  UniqueFd folder(walk_start(path));
  if (folder.fd < 0) return fail(errno);
  std::vector<std::string> parts;
  push_parts(path, &parts);
  for (int links = 0;;) {
    std::string name = std::move(parts.back());
    parts.pop_back();
    const bool last = parts.empty();
    struct stat st {};
    if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !last) return fail(errno);
      st.st_mode = 0;  // missing: this is where the file will be
    }
    const bool link = S_ISLNK(st.st_mode);
    const bool proc_link = link && in_proc(folder.fd);
    if (last && (!link || proc_link)) {
      place->open_file = proc_link;
      place->folder = std::move(folder);
      place->name = std::move(name);
      return true;
    }
    if (link) {
      if (links == max_links) return fail(ELOOP);
      ++links;
      if (planted_link(folder.fd, st)) return fail(EACCES);
    }
    if (!link || proc_link) {
      // A folder on the way, or a /proc link to one (/proc/self/cwd), which
      // only the kernel can follow. "." and ".." are folders too, so ".."
      // goes to the parent of where the walk is, links already followed.
      const int opened = ::openat(folder.fd, name.c_str(), folder_flags | (link ? 0 : O_NOFOLLOW));
      if (opened < 0) return fail(errno);
      folder.reset(opened);
      continue;
    }
    std::string target;
    if (!read_link(folder.fd, name, static_cast<std::size_t>(st.st_size), &target)) return fail(errno);
    if (target.empty()) return fail(ENOENT);  // as the kernel says of an empty link
    // A target is read relative to the folder of its link, or from the root.
    if (target[0] == '/') {
      folder.reset(walk_start(target));
      if (folder.fd < 0) return fail(errno);
    }
    push_parts(target, &parts);
  }
}

bool open_for_reading(const std::string& path, UniqueFd* fd, std::string* err) {
  // The handle is kept: a pipe can't be opened a second time without losing
  // what was written to it.
  const int opened = path == standard_stream_name ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                                  : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  const int error = opened < 0 ? errno : 0;
  return keep_unless_folder(UniqueFd(opened), error, fd, err);
}

bool open_for_writing(const std::string& path, OutputFile* out, std::string* err) {
  OutputFile opened;
  opened.path = path;
  if (!find_place(path, &opened.place, err)) return false;
  int error = 0;
  const int folder = opened.place.folder.fd;
  const char* name = opened.place.name.c_str();
  // Checked before the open too, which would wait for a reader on a
  // planted FIFO.
  struct stat st {};
  if (!opened.place.open_file && ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (planted_file(folder, st)) {
      *err = std::strerror(EACCES);
      return false;
    }
    if (linked_into_shared_folder(folder, st)) {
      *err = shared_link_reason;
      return false;
    }
  }
  // The file is opened as it is when it exists, and made only when it
  // doesn't: then, and only then, is it ours to remove again. A /proc link
  // is opened as the kernel opens it.
  const int no_follow = opened.place.open_file ? 0 : O_NOFOLLOW;
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::openat(folder, name, O_WRONLY | O_CLOEXEC | O_NOCTTY | no_follow);
    error = errno;  // before anything else can change it
    opened.handle.reset(fd);
    if (opened.handle.fd >= 0 || error != ENOENT || opened.place.open_file) break;
    std::string unwatched;
    error = make_watched(folder, opened.place.name, &opened.handle, &opened.watch, &unwatched);
    if (!unwatched.empty()) {
      *err = unwatched;
      return false;
    }
    if (opened.handle.fd >= 0 || error != EEXIST) break;  // EEXIST: made meanwhile; open it as it is
  }
  if (opened.handle.fd >= 0) {
    // What was opened is what counts: the name may have changed hands since
    // it was looked at.
    error = ::fstat(opened.handle.fd, &st) != 0                   ? errno
            : S_ISDIR(st.st_mode)                                 ? EISDIR
            : !opened.place.open_file && planted_file(folder, st) ? EACCES
                                                                  : 0;
    if (error == 0 && !opened.place.open_file && linked_into_shared_folder(folder, st)) {
      *err = shared_link_reason;
      drop_output(&opened);
      return false;
    }
    if (error == 0) {
      *out = std::move(opened);
      return true;
    }
  }
  *err = std::strerror(error);
  drop_output(&opened);
  return false;
}

bool still_leads_to(const OutputFile& out, std::string* err) {
  // A name that is gone or leads elsewhere was replaced; any other failure
  // to look is named as the system words it, not taken for a replacement.
  const auto failed = [err](int error) {
    *err = error == ENOENT || error == ENOTDIR
               ? std::string(moved_away)
               : std::string(std::strerror(error)) + " while looking the path up again";
    return false;
  };
  struct stat by_handle {};
  struct stat there {};
  if (::fstat(out.handle.fd, &by_handle) != 0) return failed(errno);
  // The name the writer renames over, or opens to write in place, must still
  // be the file itself: a link put in its place, even one back to the file,
  // would be replaced by the image or refused half-way.
  if (!out.place.open_file) {
    if (::fstatat(out.place.folder.fd, out.place.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
      return failed(errno);
    }
    if (!same_identity(there, by_handle)) return failed(ENOENT);
  }
  // And the path, looked up afresh, must still lead there.
  Place now;
  std::string reason;
  struct stat by_path {};
  if (!find_place(out.path, &now, &reason)) {
    *err = reason == std::strerror(ENOENT) || reason == std::strerror(ENOTDIR)
               ? std::string(moved_away)
               : reason + " while looking the path up again";
    return false;
  }
  if (::fstatat(now.folder.fd, now.name.c_str(), &by_path, now.open_file ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    return failed(errno);
  }
  return same_identity(by_path, by_handle) || failed(ENOENT);
}

namespace {

// True when `fd` is the file `stream` goes to, unless that is the null
// device, which takes anything and keeps nothing.
bool is_standard_stream(int fd, int stream) {
  struct stat st {};
  struct stat null {};
  const bool null_device = ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 &&
                           S_ISCHR(null.st_mode) && st.st_rdev == null.st_rdev;
  return !null_device && same_file(fd, stream);
}

int streams_into(const struct stat& input) {
  if (!S_ISREG(input.st_mode)) return 0;
  struct stat out {};
  struct stat err {};
  return (::fstat(STDOUT_FILENO, &out) == 0 && same_identity(out, input) ? output_into_input : 0) |
         (::fstat(STDERR_FILENO, &err) == 0 && same_identity(err, input) ? error_into_input : 0);
}

}  // namespace

bool is_standard_output(int fd) { return is_standard_stream(fd, STDOUT_FILENO); }

bool is_standard_error(int fd) { return is_standard_stream(fd, STDERR_FILENO); }

int streams_into_input(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? streams_into(st) : 0;
}

int streams_into_input(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? streams_into(st) : 0;
}

DeviceKind device_kind(int) { return DeviceKind::none; }

void drop_output(OutputFile* out) {
  remove_watched_file(&out->watch);
  out->handle.reset();
}

bool same_file(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && same_identity(sa, sb);
}

bool names_file(const std::string& path, int fd) {
  struct stat by_path {};
  struct stat by_fd {};
  return ::stat(path.c_str(), &by_path) == 0 && ::fstat(fd, &by_fd) == 0 && same_identity(by_path, by_fd);
}

bool open_existing_output(const OutputFile& out, bool* regular, UniqueFd* fd, std::string* err) {
  *regular = false;
  struct stat held {};
  if (::fstat(out.handle.fd, &held) != 0) {
    *err = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(held.st_mode)) return false;
  *regular = true;
  constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  // Opened again through the handle itself where the system has /proc: the
  // file held, even if its name changed hands since. Else by its place, not
  // by its path: that is the file the check found; without blocking, in
  // case a FIFO took the name meanwhile; a /proc link can only be followed.
  UniqueFd opened_fd(::open(("/proc/self/fd/" + std::to_string(out.handle.fd)).c_str(), flags));
  if (opened_fd.fd < 0 && errno != EACCES) {
    const int no_follow = out.place.open_file ? 0 : O_NOFOLLOW;
    opened_fd.reset(::openat(out.place.folder.fd, out.place.name.c_str(), flags | no_follow));
  }
  struct stat opened {};
  if (opened_fd.fd < 0 || ::fstat(opened_fd.fd, &opened) != 0) {
    *err = errno == ELOOP ? moved_away : std::strerror(errno);
    return false;
  }
  if (!same_identity(opened, held)) {
    *err = moved_away;
    return false;
  }
  *fd = std::move(opened_fd);
  return true;
}

bool names_console(const std::string&) { return false; }

}  // namespace bitloom
