#include "files/replace_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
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

bool write_all(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool write_all_at_start(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// A file of `size` bytes can be written under the file-size limit. Checked
// before anything is written, so the limit can't cut a write in two.
bool within_size_limit(std::size_t size) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= size;
}

// Devices and FIFOs can't be replaced by renaming; they get the bytes as
// they are, with every error still checked.
bool write_direct(const Place& place, int kept_fd, std::string_view content, std::string* err) {
  UniqueFd opened(
      kept_fd >= 0 ? -1 : ::openat(place.folder.fd, place.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  const int fd = kept_fd >= 0 ? kept_fd : opened.fd;
  if (fd < 0 || !write_all(fd, content)) return fail(err, errno);
  struct stat st {};
  // Only a disk has anything to flush; a FIFO or terminal refuses fsync.
  if (::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && ::fsync(fd) != 0) return fail(err, errno);
  return true;
}

// Writing in place: one write of the whole content over the old bytes. The
// old content is kept in memory and written back when any step fails, and
// the signals that clean up wait until it is done, so the file ends with
// its old content or the new one. Only a crash or power cut during the one
// write can leave a mix.
bool write_in_place(const Place& place, std::string_view content, std::string* err) {
  const UniqueFd fd(
      ::openat(place.folder.fd, place.name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
  if (fd.fd < 0) return fail(err, errno);
  TextBuffer old;
  bool too_large = false;
  std::string reason;
  if (!read_all(fd.fd, largest_file_kept, &old, &too_large, &reason)) {
    if (too_large) return fail(err, EFBIG);
    *err = reason;
    return false;
  }
  const SignalsHeld held;
  int error = 0;
  if (!write_all_at_start(fd.fd, content)) {
    error = errno;
  } else if (old.size > content.size() && ::ftruncate(fd.fd, static_cast<off_t>(content.size())) != 0) {
    error = errno;
  } else if (::fsync(fd.fd) != 0) {
    error = errno;
  }
  if (error == 0) return true;
  const bool restored = write_all_at_start(fd.fd, old.view()) &&
                        ::ftruncate(fd.fd, static_cast<off_t>(old.size)) == 0 && ::fsync(fd.fd) == 0;
  *err = std::string(std::strerror(error)) + (restored ? "" : "; putting the old content back failed too");
  return false;
}

#ifdef __linux__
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

// Gives the temporary file what the old file has beside its bytes: its
// extended attributes, owner, group, mode and ACL. False when any of them
// can't be given, so that renaming would lose it.
bool keep_attributes(int old_fd, const struct stat& old, int temp_fd) {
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
    } else if (::fsetxattr(temp_fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      return false;
    }
  }
#else
  (void)old_fd;
#endif
  // Only root may give a file away; anyone may give it a group they are in.
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(temp_fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  if (::fchmod(temp_fd, old.st_mode & 07777) != 0) return false;
#ifdef __linux__
  // The ACL comes last, as setting it sets the group bits of the mode to its
  // mask; a temporary file may also have inherited one from the folder.
  if (has_acl ? ::fsetxattr(temp_fd, access_acl, acl.data(), acl.size(), 0) != 0
              : ::fremovexattr(temp_fd, access_acl) != 0 && errno != ENODATA && errno != ENOTSUP) {
    return false;
  }
#endif
  // The system may quietly drop what it doesn't allow, such as a set-group-ID
  // bit for a group the user isn't in.
  struct stat now {};
  return ::fstat(temp_fd, &now) == 0 && (now.st_mode & 07777) == (old.st_mode & 07777) &&
         now.st_uid == old.st_uid && now.st_gid == old.st_gid;
}

// A short name, so that it fits beside a name of any length the folder
// takes: ".bitloom-" and six letters.
std::string temporary_name(unsigned attempt) {
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                    (static_cast<std::uint64_t>(::getpid()) << 12) ^ (attempt * 0x9E3779B97F4A7C15u);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  x ^= x >> 31;
  std::string name = ".bitloom-";
  for (int i = 0; i < 6; ++i, x /= 62) name += letters[x % 62];
  return name;
}

struct Temporary {
  UniqueFd fd;
  std::string name;
  int watch = -1;  ///< removed if a signal ends the program while it exists
};

// Makes a new temporary file in `folder`: private when it will get an old
// file's attributes, or as a new file would be made (umask and default
// ACL) when there is none. errno says why when it fails.
bool make_temporary(int folder, bool private_mode, Temporary* temp) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp->name = temporary_name(attempt);
    const SignalsHeld held;
    temp->fd.reset(::openat(folder, temp->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                            private_mode ? 0600 : 0666));
    if (temp->fd.fd >= 0) {
      temp->watch = watch_file(folder, temp->name, nullptr);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

void discard(Temporary* temp) {
  temp->fd.reset();
  remove_watched_file(&temp->watch);
}

// Flushes the folder, so that the rename survives a power cut too.
bool sync_folder(int folder, std::string* err) {
  const UniqueFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.fd < 0 || ::fsync(fd.fd) == 0 || errno == EINVAL) return true;  // EINVAL: nothing to flush
  *err = std::string(std::strerror(errno)) + " while flushing the folder to disk";
  return false;
}

bool refused_rename(int error) { return error == EPERM || error == EACCES || error == EBUSY; }

}  // namespace

bool replace_file(const Place& place, int kept_fd, std::string_view content, std::string* err) {
  const int folder = place.folder.fd;
  const char* name = place.name.c_str();
  struct stat st {};
  const bool exists = ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return fail(err, errno);
  if (exists && !S_ISREG(st.st_mode)) return write_direct(place, kept_fd, content, err);
  if (!within_size_limit(content.size())) return fail(err, EFBIG);
  // Renaming a new file over one of several hard links would split them.
  if (exists && st.st_nlink > 1) return write_in_place(place, content, err);

  Temporary temp;
  if (!make_temporary(folder, exists, &temp)) {
    if (exists && (errno == EACCES || errno == EPERM || errno == EROFS))
      return write_in_place(place, content, err);
    return fail(err, errno);
  }
  if (exists) {
    UniqueFd old_fd(kept_fd >= 0
                        ? -1
                        : ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
    const int attributes_fd = kept_fd >= 0 ? kept_fd : old_fd.fd;
    if (attributes_fd < 0 || !keep_attributes(attributes_fd, st, temp.fd.fd)) {
      discard(&temp);
      return write_in_place(place, content, err);
    }
  }
  if (!write_all(temp.fd.fd, content) || ::fsync(temp.fd.fd) != 0 ||
      ::close(std::exchange(temp.fd.fd, -1)) != 0) {
    const int error = errno;
    discard(&temp);
    return fail(err, error);
  }
  {
    const SignalsHeld held;
    if (::renameat(folder, temp.name.c_str(), folder, name) != 0) {
      const int error = errno;
      discard(&temp);
      if (exists && refused_rename(error)) return write_in_place(place, content, err);
      return fail(err, error);
    }
    forget_file(&temp.watch);
  }
  return sync_folder(folder, err);
}

bool replace_file(const std::string& path, std::string_view content, std::string* err) {
  Place place;
  int error = 0;
  if (!find_place(path, &place, &error)) return fail(err, error);
  return replace_file(place, -1, content, err);
}

}  // namespace bitloom
