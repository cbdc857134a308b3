// Standard output as the program found it, whether everything printed there
// reached it, and printing text on the standard streams.
#pragma once

#include <cstdio>
#include <string_view>

namespace bitloom {

/// The standard streams as the program found them.
struct StandardStreams {
  bool ready = true;               ///< false when a closed one couldn't be filled
  bool output_was_closed = false;  ///< stdout was closed; /dev/null stands in
};

/// Flushes stdout; 0 when everything printed there reached it, otherwise
/// the errno value that says why not (EBADF when stdout was closed, EPIPE
/// when nobody reads the pipe it is).
int standard_output_error(const StandardStreams& streams);

/// What a line break written to stdout lands as: "\r\n" where the C
/// runtime writes text so (Windows, unless stdout is a console, which gets
/// no bytes), else "\n".
const char* standard_output_line_end();

/// Writes `text` to stdout and flushes it; 0 or the errno value as above.
int write_standard_output(std::string_view text, const StandardStreams& streams);

/// Prints UTF-8 `text` on `stream`, stdout or stderr. A Windows console gets
/// it as UTF-16 (WriteConsoleW), so that every script shows as it is,
/// whatever the console's code page; a file or a pipe gets the bytes. A
/// failure sets the stream's error indicator, as fputs does.
void print_text(std::FILE* stream, std::string_view text);

/// print_text of what printf makes of `format` and the rest.
#ifdef __MINGW32__
[[gnu::format(gnu_printf, 2, 3)]]
#else
[[gnu::format(printf, 2, 3)]]
#endif
void print_formatted(std::FILE* stream, const char* format, ...);

}  // namespace bitloom
