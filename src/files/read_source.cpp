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

long long read_some(int fd, char* into, std::size_t wanted, std::string* reason) {
  for (;;) {
    const ssize_t got = ::read(fd, into, wanted);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    *reason = std::strerror(errno);
    return -1;
  }
}

}  // namespace bitloom
