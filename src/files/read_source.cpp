/*
 * Answers from fstat and read on the caller's descriptor, which stays open and moves on by the
 * bytes read.
 */
#include "files/read_source.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace bitloom {

bool declared_size(int fd, std::uintmax_t* size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = static_cast<std::uintmax_t>(st.st_size);
  return true;
}

bool read_some(int fd, char* into, std::size_t wanted, std::size_t* got, std::string* err) {
  for (;;) {
    const ssize_t n = ::read(fd, into, wanted);
    // A count below `wanted` is success too, not the end: a pipe gives what it has.
    if (n >= 0) {
      *got = static_cast<std::size_t>(n);
      return true;
    }
    if (errno == EINTR) continue;
    *err = std::strerror(errno);
    return false;
  }
}

}  // namespace bitloom
