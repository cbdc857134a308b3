// What a program sets up before it touches any file, and how it learns at
// the end whether its standard output got everything.
#pragma once

#include <string_view>

namespace bitloom {

/// The standard streams as the program found them.
struct StandardStreams {
  bool ready = true;               ///< false when a closed one couldn't be filled
  bool output_was_closed = false;  ///< stdout was closed; /dev/null stands in
};

/// Makes sure descriptors 0, 1 and 2 are open, on /dev/null where they were
/// closed, so that no file the program opens lands on one of them and gets
/// the report or the error text. Makes an exceeded file-size limit a write
/// error that keeps the old file, not a signal that kills the program
/// half-way through writing. Installs the handlers that clean up after
/// SIGINT, SIGTERM, SIGHUP and SIGPIPE.
StandardStreams prepare_for_writing();

/// Flushes stdout; 0 when everything printed there reached it, otherwise
/// the errno value that says why not (EBADF when stdout was closed).
int standard_output_error(const StandardStreams& streams);

/// Writes `text` to stdout and flushes it; 0 or the errno value as above.
int write_standard_output(std::string_view text, const StandardStreams& streams);

}  // namespace bitloom
