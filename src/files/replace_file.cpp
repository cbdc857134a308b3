#include "files/replace_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include "files/cleanup.h"
#include "files/read_all.h"
#include "files/temporary_name.h"
#include "files/unique_fd.h"

namespace bitloom {
namespace {

// The largest old file whose bytes are kept to be written back when
// writing in place fails; a larger one is not written in place.
constexpr std::size_t largest_file_kept = std::size_t{64} << 20;

bool fail(std::string* err, int error) {
  *err = std::strerror(error);
  return false;
}

// 0 when all of `bytes` was written from `offset` on (-1: where the file
// stands), else the errno value.
int write_all(int fd, std::string_view bytes, off_t offset = -1) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const char* from = bytes.data() + written;
    const std::size_t size = bytes.size() - written;
    const ssize_t n =
        offset < 0 ? ::write(fd, from, size) : ::pwrite(fd, from, size, offset + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

bool same_identity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file of `size` bytes can be written under the file-size limit. Checked
// before anything is written, so the limit can't cut a write in two.
bool within_size_limit(std::size_t size) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= size;
}

// Devices, FIFOs, pipes and sockets can't be replaced by renaming; they get
// the bytes as they are, through the handle the start-up check opened, with
// every error still checked.
bool write_direct(int fd, const struct stat& st, std::string_view content, std::string* err) {
  if (const int error = write_all(fd, content); error != 0) return fail(err, error);
  // Only a disk has anything to flush; a FIFO or terminal refuses fsync.
  if (S_ISBLK(st.st_mode) && ::fsync(fd) != 0) return fail(err, errno);
  return true;
}

// What the kernel takes from a file when it is written or given away: the
// set-ID bits and the file capabilities. They are put back after the
// write; where that isn't allowed, they are named in `lost`.
struct Privileges {
  mode_t set_id = 0;  ///< S_ISUID and S_ISGID as the old file had them
  bool has_capability = false;
  std::string capability;
};

#ifdef __linux__
constexpr const char* capability_name = "security.capability";
constexpr const char* access_acl = "system.posix_acl_access";

// Reads a list or a value whose size may change between asking and reading.
template <class Read>
bool read_sized(Read read, std::string* out) {
  for (;;) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return false;
    out->resize(static_cast<std::size_t>(size));
    const ssize_t got = read(out->data(), out->size());
    if (got >= 0) {
      out->resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// The names of the extended attributes of `fd`, ACLs included; false when
// they can't be read. A file system without them has none.
bool attribute_names(int fd, std::vector<std::string>* names) {
  std::string list;
  if (!read_sized([fd](char* buf, std::size_t size) { return ::flistxattr(fd, buf, size); }, &list)) {
    return errno == ENOTSUP;
  }
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\0', at);
    names->push_back(list.substr(at, end - at));
    at = end == std::string::npos ? list.size() : end + 1;
  }
  return true;
}

bool attribute_value(int fd, const std::string& name, std::string* value) {
  return read_sized(
      [fd, &name](char* buf, std::size_t size) { return ::fgetxattr(fd, name.c_str(), buf, size); }, value);
}
#endif

Privileges privileges_of(int fd, const struct stat& st) {
  Privileges p;
  p.set_id = st.st_mode & (S_ISUID | S_ISGID);
#ifdef __linux__
  p.has_capability = attribute_value(fd, capability_name, &p.capability);
#else
  (void)fd;
#endif
  return p;
}

// Puts back on `fd` what a write or a change of owner took of `old`, and
// names in `lost` what the system wouldn't let back.
void restore_privileges(int fd, const Privileges& old, std::vector<std::string>* lost) {
  struct stat now {};
  if (old.set_id != 0 && ::fstat(fd, &now) == 0 && (now.st_mode & old.set_id) != old.set_id) {
    ::fchmod(fd, (now.st_mode & 07777) | old.set_id);  // refused, or silently cut, unless allowed
    if (::fstat(fd, &now) != 0) now.st_mode = 0;
    if ((old.set_id & S_ISUID) != 0 && (now.st_mode & S_ISUID) == 0) {
      lost->push_back("its set-user-ID bit, which only its owner may set");
    }
    if ((old.set_id & S_ISGID) != 0 && (now.st_mode & S_ISGID) == 0) {
      lost->push_back("its set-group-ID bit, which only its owner may set, in one of their groups");
    }
  }
#ifdef __linux__
  std::string value;
  if (old.has_capability && !(attribute_value(fd, capability_name, &value) && value == old.capability) &&
      ::fsetxattr(fd, capability_name, old.capability.data(), old.capability.size(), 0) != 0) {
    lost->push_back("its file capabilities (security.capability), which only root may set");
  }
#endif
}

// Why a file is written in place; the refusals below name it.
enum class InPlace { links, folder, attributes, rename, open_file };

const char* because(InPlace why) {
  switch (why) {
    case InPlace::links:
      return "it has other hard links";
    case InPlace::folder:
      return "its folder takes no new file";
    case InPlace::attributes:
      return "its owner, group or attributes can't be given to a new file";
    case InPlace::rename:
      return "renaming a file over it is refused";
    case InPlace::open_file:
      return "it is reached as an open file";
  }
  return "";
}

// Writing in place: one write of the whole content over the old bytes. The
// old content is kept in memory and written back when any step fails, and
// every signal that could end the program waits until it is done, so the
// file ends with its old content or the new one. Only SIGKILL, a crash or a
// power cut during the write or the cut can leave a mix.
bool write_in_place(const OutputFile& out, InPlace why, std::string_view content, std::string* err,
                    std::vector<std::string>* lost) {
  const Place& place = out.place;
  const int opened = ::openat(place.folder.fd, place.name.c_str(),
                              O_RDWR | O_CLOEXEC | O_NOCTTY | (place.open_file ? 0 : O_NOFOLLOW));
  const int open_error = errno;
  const UniqueFd fd(opened);
  const std::string undo = std::string("its old bytes can't be read to undo writing in place (");
  if (fd.fd < 0) {
    *err = undo + std::strerror(open_error) + ")";
    return false;
  }
  struct stat st {};
  struct stat held {};
  if (::fstat(fd.fd, &st) != 0 || ::fstat(out.handle.fd, &held) != 0 || !same_identity(st, held)) {
    *err = "it was replaced during the run";
    return false;
  }
  TextBuffer old;
  bool too_large = false;
  std::string reason;
  if (!read_all(fd.fd, largest_file_kept, &old, &too_large, &reason)) {
    *err = too_large ? std::string(because(why)) + ", so it is written in place, and it is larger than the " +
                           std::to_string(largest_file_kept >> 20) + " MiB kept to undo that"
                     : undo + reason + ")";
    return false;
  }
  const Privileges privileges = privileges_of(fd.fd, st);
  const SignalsHeld signals_held;
  int error = write_all(fd.fd, content, 0);
  if (error == 0 && old.size > content.size() &&
      ::ftruncate(fd.fd, static_cast<off_t>(content.size())) != 0) {
    error = errno;
  }
  if (error == 0) restore_privileges(fd.fd, privileges, lost);
  if (error == 0 && ::fsync(fd.fd) != 0) error = errno;
  if (error == 0) return true;
  lost->clear();
  const bool restored = write_all(fd.fd, old.view(), 0) == 0 &&
                        ::ftruncate(fd.fd, static_cast<off_t>(old.size)) == 0 && ::fsync(fd.fd) == 0;
  *err = std::string(std::strerror(error)) + (restored ? "" : "; putting the old content back failed too");
  return false;
}

// Gives the temporary file, which already holds the new content, what the
// old file has beside its bytes: its owner and group, its mode, its
// extended attributes and, last, its ACL. This comes after the write
// because a write takes the set-ID bits and the file capabilities, and a
// change of owner takes them too. False when any of it can't be given, so
// that renaming would lose it; what no way of writing could keep goes to
// `lost`.
bool keep_attributes(int old_fd, const struct stat& old, int temp_fd, std::vector<std::string>* lost) {
  // Only root may give a file away; anyone may give it a group they are in.
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(temp_fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  if (::fchmod(temp_fd, old.st_mode & 07777) != 0) return false;
  Privileges privileges;
  privileges.set_id = old.st_mode & (S_ISUID | S_ISGID);
#ifdef __linux__
  std::vector<std::string> names;
  if (!attribute_names(old_fd, &names)) return false;
  bool has_acl = false;
  std::string acl;
  for (const std::string& name : names) {
    std::string value;
    if (!attribute_value(old_fd, name, &value)) return false;
    if (name == access_acl) {
      has_acl = true;
      acl = value;
    } else if (name == capability_name) {
      privileges.has_capability = true;
      privileges.capability = value;
    } else if (::fsetxattr(temp_fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      return false;
    }
  }
  // The ACL sets the group bits of the mode to its mask; a temporary file
  // may also have inherited one from the folder.
  if (has_acl ? ::fsetxattr(temp_fd, access_acl, acl.data(), acl.size(), 0) != 0
              : ::fremovexattr(temp_fd, access_acl) != 0 && errno != ENODATA && errno != ENOTSUP) {
    return false;
  }
#else
  (void)old_fd;
#endif
  restore_privileges(temp_fd, privileges, lost);
  // The system may quietly drop what it doesn't allow; beyond the set-ID
  // bits, named above, that means renaming would lose it.
  struct stat now {};
  const mode_t kept_bits = 07777 & ~(S_ISUID | S_ISGID);
  return ::fstat(temp_fd, &now) == 0 && (now.st_mode & kept_bits) == (old.st_mode & kept_bits) &&
         now.st_uid == old.st_uid && now.st_gid == old.st_gid;
}

struct Temporary {
  UniqueFd fd;
  std::string name;
  int watch = -1;  ///< removed if a signal ends the program while it exists
};

// Makes a new, private temporary file in `folder`; 0 or the errno value.
// `left` gets the errno value of removing a file that was made but couldn't
// be watched, when that fails.
int make_temporary(int folder, Temporary* temp, int* left) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp->name = temporary_name(attempt);
    const SignalsHeld held;
    const int fd =
        ::openat(folder, temp->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    const int error = errno;
    if (fd >= 0) {
      temp->fd.reset(fd);
      temp->watch = watch_file({folder, temp->name, std::nullopt});
      if (temp->watch >= 0) return 0;
      // Unwatched, it would stay if the program ended early: it goes now.
      const int unwatched = errno;
      temp->fd.reset();
      if (::unlinkat(folder, temp->name.c_str(), 0) != 0 && errno != ENOENT) *left = errno;
      return unwatched;
    }
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

void discard(Temporary* temp) {
  temp->fd.reset();
  remove_watched_file(&temp->watch);
}

// Flushes the folder, so that the rename survives a power cut too. A folder
// the user may write to but not read can't be opened for that; then the
// whole file system is flushed instead, through `file`, a handle on a file
// in that folder.
bool sync_folder(int folder, int file, std::string* err) {
  const int opened = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = opened < 0 ? errno : 0;
  const UniqueFd fd(opened);
  if (fd.fd >= 0) {
    error = ::fsync(fd.fd) == 0 || errno == EINVAL ? 0 : errno;  // EINVAL: nothing to flush
  } else {
#ifdef __linux__
    error = ::syncfs(file) == 0 ? 0 : errno;
#else
    (void)file;
#endif
  }
  if (error == 0) return true;
  *err = std::string(std::strerror(error)) + " while flushing the folder to disk";
  return false;
}

bool refused(int error) { return error == EPERM || error == EACCES || error == EROFS; }

}  // namespace

bool replace_file(const OutputFile& out, std::string_view content, std::string* err,
                  std::vector<std::string>* lost) {
  // The path must lead where it led at the start: a file renamed away and
  // another put in its place (or a link) would otherwise get the image under
  // a name the user didn't give, while the one they gave is left alone.
  if (!still_leads_to(out)) {
    *err = "it was replaced during the run";
    return false;
  }
  struct stat st {};
  if (::fstat(out.handle.fd, &st) != 0) return fail(err, errno);
  if (!S_ISREG(st.st_mode)) return write_direct(out.handle.fd, st, content, err);
  if (!within_size_limit(content.size())) return fail(err, EFBIG);
  // An open file reached through /proc may have no name to rename over.
  if (out.place.open_file) return write_in_place(out, InPlace::open_file, content, err, lost);
  // Renaming a new file over one of several hard links would split them.
  if (st.st_nlink > 1) return write_in_place(out, InPlace::links, content, err, lost);

  const int folder = out.place.folder.fd;
  Temporary temp;
  int left = 0;
  if (const int error = make_temporary(folder, &temp, &left); error != 0) {
    if (left != 0) {
      *err = std::string(std::strerror(error)) + "; the temporary file '" + temp.name +
             "' stays: " + std::strerror(left);
      return false;
    }
    if (refused(error)) return write_in_place(out, InPlace::folder, content, err, lost);
    return fail(err, error);
  }
  if (const int error = write_all(temp.fd.fd, content); error != 0) {
    discard(&temp);
    return fail(err, error);
  }
  if (!keep_attributes(out.handle.fd, st, temp.fd.fd, lost)) {
    discard(&temp);
    lost->clear();
    return write_in_place(out, InPlace::attributes, content, err, lost);
  }
  // A file system may report a failed write only when the file is closed.
  if (::fsync(temp.fd.fd) != 0 || ::close(std::exchange(temp.fd.fd, -1)) != 0) {
    const int error = errno;
    discard(&temp);
    return fail(err, error);
  }
  {
    const SignalsHeld held;
    if (!still_leads_to(out)) {
      discard(&temp);
      *err = "it was replaced during the run";
      return false;
    }
    if (::renameat(folder, temp.name.c_str(), folder, out.place.name.c_str()) != 0) {
      const int error = errno;
      discard(&temp);
      if (error == EBUSY || refused(error)) {
        lost->clear();
        return write_in_place(out, InPlace::rename, content, err, lost);
      }
      return fail(err, error);
    }
    forget_file(&temp.watch);
  }
  return sync_folder(folder, out.handle.fd, err);
}

}  // namespace bitloom
