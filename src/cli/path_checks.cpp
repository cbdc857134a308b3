/*
 * Opens inputs as handles the caller keeps, and tells by device and inode whether two handles, or
 * a path and a handle, lead to the same file, however the path is spelled.
 */
#include "cli/path_checks.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bitloom {

bool open_for_reading(std::string_view option, const std::string& path, UniqueFd* fd, std::string* err) {
  // The handle is kept: a pipe can't be opened a second time without losing
  // what was written to it.
  UniqueFd opened(path == "-" ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                              : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  // errno is read at once, before another call can change it.
  int error = opened.fd < 0 ? errno : 0;
  struct stat st {};
  // Opening a folder read-only succeeds, so it takes the type from fstat to turn one down here.
  if (error == 0 && ::fstat(opened.fd, &st) == 0 && S_ISDIR(st.st_mode)) error = EISDIR;
  if (error != 0) {
    *err = "argument " + std::string(option) + ": can't open '" + path + "': " + std::strerror(error);
    return false;
  }
  *fd = std::move(opened);
  return true;
}

namespace {

bool same_identity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool same_file(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && same_identity(sa, sb);
}

bool names_file(const std::string& path, int fd) {
  // stat follows symbolic links, so a link to the open file counts as naming it.
  struct stat by_path {};
  struct stat by_fd {};
  return ::stat(path.c_str(), &by_path) == 0 && ::fstat(fd, &by_fd) == 0 && same_identity(by_path, by_fd);
}

}  // namespace bitloom
