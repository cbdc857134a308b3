#include "files/open.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bitloom {
namespace {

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

}  // namespace

bool open_for_reading(const std::string& path, UniqueFd* fd, std::string* reason) {
  // The handle is kept: a pipe can't be opened a second time without losing
  // what was written to it.
  return keep_unless_folder(
      UniqueFd(path == standard_input_name ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                           : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)),
      fd, reason);
}

bool open_for_writing(const std::string& path, UniqueFd* fd, std::string* reason) {
  return keep_unless_folder(UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666)),
                            fd, reason);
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
