#include "files/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "files/cleanup.h"

namespace bitloom {

StandardStreams prepare_for_writing() {
  StandardStreams streams;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, as 0 to fd - 1 are open.
    if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) streams.ready = false;
    if (fd == STDOUT_FILENO) streams.output_was_closed = true;
  }
  std::signal(SIGXFSZ, SIG_IGN);
  install_cleanup_handlers();
  return streams;
}

}  // namespace bitloom
