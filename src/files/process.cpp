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

int standard_output_error(const StandardStreams& streams) {
  if (std::fflush(stdout) != 0) return errno != 0 ? errno : EIO;
  if (std::ferror(stdout) != 0) return EIO;
  return streams.output_was_closed ? EBADF : 0;
}

int write_standard_output(std::string_view text, const StandardStreams& streams) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    const int error = errno;
    std::fflush(stdout);
    return error != 0 ? error : EIO;
  }
  return standard_output_error(streams);
}

}  // namespace bitloom
