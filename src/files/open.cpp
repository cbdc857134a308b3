#include "files/open.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool keep_unless_folder(UniqueFd opened, UniqueFd* fd, std::string* reason) {
  int error = opened.fd < 0 ? errno : 0;
  struct stat st {};
  if (error == 0 && ::fstat(opened.fd, &st) == 0 && S_ISDIR(st.st_mode)) error = EISDIR;
  if (error != 0) {
    *reason = std::strerror(error);
    return false;
  }
  *fd = std::move(opened);
  return true;
}

bool same_identity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "a/b/c" is folder "a/b/" and name "c"; "c" is folder "" and name "c". A
// path that ends in a slash names a folder, which "." stands for.
void split_path(const std::string& path, std::string* folder, std::string* name) {
  const std::size_t slash = path.rfind('/');
  *folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name->empty()) *name = ".";
}

// Opens `folder` relative to `base` (an absolute folder ignores `base`).
UniqueFd open_folder(int base, const std::string& folder) {
  return UniqueFd(::openat(base, folder.empty() ? "." : folder.c_str(), folder_flags));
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

}  // namespace

bool find_place(const std::string& path, Place* place, int* error) {
  if (path.empty()) {
    *error = ENOENT;  // as open("") says
    return false;
  }
  std::string folder_path;
  std::string name;
  split_path(path, &folder_path, &name);
  UniqueFd folder = open_folder(AT_FDCWD, folder_path);
  for (int links = 0; folder.fd >= 0; ++links) {
    struct stat st {};
    if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) break;
      st.st_mode = 0;  // missing: this is where the file will be
    }
    if (!S_ISLNK(st.st_mode)) {
      place->folder = std::move(folder);
      place->name = std::move(name);
      return true;
    }
    if (links == max_links) {
      *error = ELOOP;
      return false;
    }
    std::string target;
    if (!read_link(folder.fd, name, static_cast<std::size_t>(st.st_size), &target)) break;
    split_path(target, &folder_path, &name);
    if (!folder_path.empty()) folder = open_folder(folder.fd, folder_path);
  }
  *error = errno;
  return false;
}

bool open_for_reading(const std::string& path, UniqueFd* fd, std::string* reason) {
  // The handle is kept: a pipe can't be opened a second time without losing
  // what was written to it.
  return keep_unless_folder(
      UniqueFd(path == standard_stream_name ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                            : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)),
      fd, reason);
}

bool open_for_writing(const std::string& path, OutputFile* out, std::string* reason) {
  OutputFile opened;
  int error = 0;
  if (!find_place(path, &opened.place, &error)) {
    *reason = std::strerror(error);
    return false;
  }
  const int folder = opened.place.folder.fd;
  const char* name = opened.place.name.c_str();
  // The file is opened as it is when it exists, and made only when it
  // doesn't: then, and only then, is it ours to remove again.
  int error_after = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    opened.handle.reset(::openat(folder, name, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
    error_after = errno;
    if (opened.handle.fd >= 0 || error_after != ENOENT) break;
    const SignalsHeld held;
    opened.handle.reset(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    error_after = errno;
    struct stat made {};
    if (opened.handle.fd >= 0 && ::fstat(opened.handle.fd, &made) == 0) {
      opened.watch = watch_file(folder, opened.place.name, &made);
    }
    if (opened.handle.fd >= 0 || error_after != EEXIST) break;  // EEXIST: made meanwhile; open it as it is
  }
  struct stat st {};
  if (opened.handle.fd >= 0 && ::fstat(opened.handle.fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    error_after = EISDIR;
  } else if (opened.handle.fd >= 0) {
    *out = std::move(opened);
    return true;
  }
  *reason = std::strerror(error_after);
  drop_output(&opened);
  return false;
}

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

}  // namespace bitloom
