#include "files/existing_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "files/read_all.h"

namespace bitloom {

ExistingOutput look_into_output(const OutputFile& out, std::size_t limit) {
  ExistingOutput existing;
  struct stat held {};
  if (::fstat(out.handle.fd, &held) != 0 || !S_ISREG(held.st_mode)) return existing;
  existing.regular = true;
  // Opened again by its place, not by its path: that is the file the check
  // found. Without blocking, in case a FIFO took the name meanwhile; a /proc
  // link can only be followed.
  const int no_follow = out.place.open_file ? 0 : O_NOFOLLOW;
  const UniqueFd fd(::openat(out.place.folder.fd, out.place.name.c_str(),
                             O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | no_follow));
  struct stat opened {};
  if (fd.fd < 0 || ::fstat(fd.fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != held.st_dev ||
      opened.st_ino != held.st_ino) {
    return existing;
  }
  std::string reason;
  existing.read = read_head(fd.fd, limit, &existing.head, &reason);
  return existing;
}

}  // namespace bitloom
