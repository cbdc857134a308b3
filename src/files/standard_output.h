// Standard output as the program found it, and whether everything printed
// there reached it.
#pragma once

#include <string_view>

namespace bitloom {

/// The standard streams as the program found them.
struct StandardStreams {
  bool ready = true;               ///< false when a closed one couldn't be filled
  bool output_was_closed = false;  ///< stdout was closed; /dev/null stands in
};

/// Flushes stdout; 0 when everything printed there reached it, otherwise
/// the errno value that says why not (EBADF when stdout was closed).
int standard_output_error(const StandardStreams& streams);

/// Writes `text` to stdout and flushes it; 0 or the errno value as above.
int write_standard_output(std::string_view text, const StandardStreams& streams);

}  // namespace bitloom
