// Windows' standard streams: a console takes UTF-16 text, not bytes, and a
// pipe nobody reads says so in Win32 error codes that the C runtime turns
// into EINVAL or none at all.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "files/standard_output.h"
#include "files/windows_support.h"

namespace bitloom {
namespace {

bool broken_pipe_error(DWORD error) { return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA; }

// True when `handle` is a pipe whose reading end is closed: writing nothing
// at all to it fails then.
bool is_broken_pipe(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_PIPE) return false;
  DWORD written = 0;
  return ::WriteFile(handle, "", 0, &written, nullptr) == 0 && broken_pipe_error(::GetLastError());
}

// Why stdout failed, as an errno value: EPIPE for a pipe nobody reads,
// which the C runtime reports as EINVAL or not at all.
int output_failure(int crt_error, DWORD system_error) {
  if (broken_pipe_error(system_error) || is_broken_pipe(handle_of(1))) return EPIPE;
  return crt_error != 0 ? crt_error : EIO;
}

}  // namespace

int standard_output_error(const StandardStreams& streams) {
  errno = 0;
  if (std::fflush(stdout) != 0) return output_failure(errno, ::GetLastError());
  if (std::ferror(stdout) != 0) return output_failure(0, ERROR_SUCCESS);
  return streams.output_was_closed ? EBADF : 0;
}

const char* standard_output_line_end() {
  // Text mode, the C runtime's default, writes "\r\n" for each "\n". A
  // console gets the text as UTF-16 through WriteConsoleW instead, and
  // keeps no bytes to compare.
  std::fflush(stdout);
  const int fd = ::_fileno(stdout);
  if (writes_to_console(handle_of(fd))) return "\n";
  const int mode = ::_setmode(fd, _O_BINARY);
  if (mode == -1) return "\n";
  ::_setmode(fd, mode);
  return (mode & _O_TEXT) != 0 ? "\r\n" : "\n";
}

int write_standard_output(std::string_view text, const StandardStreams& streams) {
  print_text(stdout, text);
  return standard_output_error(streams);
}

void print_text(std::FILE* stream, std::string_view text) {
  const HANDLE handle = handle_of(::_fileno(stream));
  if (!text.empty() && writes_to_console(handle)) {
    // What went through the C runtime before must show first.
    std::fflush(stream);
    const std::wstring wide = console_text(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      // Pieces a console surely takes, never splitting a surrogate pair.
      std::size_t size = std::min<std::size_t>(rest.size(), 8192);
      if (size < rest.size() && IS_HIGH_SURROGATE(rest[size - 1])) --size;
      DWORD written = 0;
      if (::WriteConsoleW(handle, rest.data(), static_cast<DWORD>(size), &written, nullptr) == 0 ||
          written == 0) {
        break;
      }
      rest.remove_prefix(std::min<std::size_t>(written, rest.size()));
    }
    if (rest.empty()) return;
    // The rest goes the C runtime's way: a console that is gone fails there
    // too, and the stream's error indicator tells the caller.
    const std::string bytes = to_utf8(rest);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stream);
}

void print_formatted(std::FILE* stream, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  print_text(stream, text);
}

}  // namespace bitloom
