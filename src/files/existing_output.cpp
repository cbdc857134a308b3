#include "files/existing_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "files/read_all.h"

namespace bitloom {

bool read_existing_output(const OutputFile& out, std::size_t limit, TextBuffer* text) {
  struct stat held {};
  if (::fstat(out.handle.fd, &held) != 0 || !S_ISREG(held.st_mode)) return false;
  // Opened again by its place, not by its path: that is the file the check
  // found. Without blocking, in case a FIFO took the name meanwhile; a /proc
  // link can only be followed.
  const int no_follow = out.place.open_file ? 0 : O_NOFOLLOW;
  const UniqueFd fd(::openat(out.place.folder.fd, out.place.name.c_str(),
                             O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | no_follow));
  struct stat opened {};
  if (fd.fd < 0 || ::fstat(fd.fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != held.st_dev ||
      opened.st_ino != held.st_ino) {
    return false;
  }
  bool too_large = false;
  std::string reason;
  return read_all(fd.fd, limit, text, &too_large, &reason);
}

}  // namespace bitloom
