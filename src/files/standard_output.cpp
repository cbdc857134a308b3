#include <cerrno>
#include <cstdio>

#include "files/standard_output.h"

namespace bitloom {

// The C runtime's stdout tells whether everything got out, on every system.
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
