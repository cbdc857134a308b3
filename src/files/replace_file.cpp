#include "files/replace_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "files/unique_fd.h"

namespace bitloom {
namespace {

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

// Devices and FIFOs can't be replaced by renaming; they get the bytes as
// they are, with every error still checked.
bool write_direct(const std::string& path, int kept_fd, std::string_view content, std::string* err) {
  UniqueFd opened(kept_fd >= 0 ? -1 : ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  const int fd = kept_fd >= 0 ? kept_fd : opened.fd;
  if (fd < 0 || !write_all(fd, content)) {
    *err = std::strerror(errno);
    return false;
  }
  return true;
}

// The last resort when the folder takes no new file but the file itself is
// writable, as the start-up check found it: overwrite in place. A failure
// half-way can leave a torn image here, which is why it is only a fallback.
bool write_in_place(const std::string& path, std::string_view content, std::string* err) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.fd < 0 || !write_all(fd.fd, content) ||
      ::ftruncate(fd.fd, static_cast<off_t>(content.size())) != 0) {
    *err = std::strerror(errno);
    return false;
  }
  const int fd_number = std::exchange(fd.fd, -1);
  if (::close(fd_number) != 0) {
    *err = std::strerror(errno);
    return false;
  }
  return true;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool replace_file(const std::string& path, std::string_view content, std::string* err, int kept_fd) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return write_direct(path, kept_fd, content, err);

  // A link stays a link: the new file replaces the file it points to.
  std::string target = path;
  struct stat link_st {};
  if (::lstat(path.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
      *err = std::strerror(errno);
      return false;
    }
    target = resolved;
  }

  // Write a temporary file beside the target and rename it over the target,
  // so the file never holds anything but its old or its new content.
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = dir + "." + name + ".XXXXXX";
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.fd < 0) {
    if (exists && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      return write_in_place(target, content, err);
    }
    *err = std::strerror(errno);
    return false;
  }

  bool ok = ::fchmod(fd.fd, exists ? (st.st_mode & 07777) : new_file_mode()) == 0;
  if (ok && exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
    // Keep the old owner where we may (only root may give files away).
    [[maybe_unused]] const int ignored = ::fchown(fd.fd, st.st_uid, st.st_gid);
  }
  ok = ok && write_all(fd.fd, content);
  const int write_errno = errno;
  const int fd_number = std::exchange(fd.fd, -1);
  const bool closed = ::close(fd_number) == 0;
  if (!ok || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
    *err = std::strerror(ok ? errno : write_errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool write_standard_output(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

}  // namespace bitloom
