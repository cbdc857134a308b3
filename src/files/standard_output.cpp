#include "files/standard_output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace bitloom {

// The C runtime's stdout tells whether everything got out.
int standard_output_error(const StandardStreams& streams) {
  if (std::fflush(stdout) != 0) return errno != 0 ? errno : EIO;
  if (std::ferror(stdout) != 0) return EIO;
  return streams.output_was_closed ? EBADF : 0;
}

const char* standard_output_line_end() { return "\n"; }

int write_standard_output(std::string_view text, const StandardStreams& streams) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    const int error = errno;
    std::fflush(stdout);
    return error != 0 ? error : EIO;
  }
  return standard_output_error(streams);
}

// A terminal takes the bytes as they are: its locale decides how they show.
void print_text(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void print_formatted(std::FILE* stream, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stream, format, args);
  va_end(args);
}

}  // namespace bitloom
