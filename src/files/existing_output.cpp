#include "files/existing_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

#include "files/read_all.h"

namespace bitloom {

bool open_existing_output(const OutputFile& out, bool* regular, UniqueFd* fd) {
  *regular = false;
  struct stat held {};
  if (::fstat(out.handle.fd, &held) != 0 || !S_ISREG(held.st_mode)) return false;
  *regular = true;
  // Opened again by its place, not by its path: that is the file the check
  // found. Without blocking, in case a FIFO took the name meanwhile; a /proc
  // link can only be followed.
  const int no_follow = out.place.open_file ? 0 : O_NOFOLLOW;
  UniqueFd opened_fd(::openat(out.place.folder.fd, out.place.name.c_str(),
                              O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | no_follow));
  struct stat opened {};
  if (opened_fd.fd < 0 || ::fstat(opened_fd.fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
      opened.st_dev != held.st_dev || opened.st_ino != held.st_ino) {
    return false;
  }
  *fd = std::move(opened_fd);
  return true;
}

ExistingOutput look_into_output(const OutputFile& out, std::size_t limit) {
  ExistingOutput existing;
  UniqueFd fd;
  if (!open_existing_output(out, &existing.regular, &fd)) return existing;
  std::string reason;
  existing.read = read_head(fd.fd, limit, &existing.head, &reason);
  return existing;
}

}  // namespace bitloom
