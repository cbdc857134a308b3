// Reading a whole file into memory.
#pragma once

#include <cstddef>
#include <string>

#include "core/text_util.h"

namespace bitloom {

/// What read_all found.
enum class ReadResult {
  whole,      ///< `out` holds the whole file
  too_large,  ///< more than the limit; what that means is the caller's to say
  failed,     ///< a read error or a lack of memory, which `err` names
};

/// Reads `fd` to its end. A file of more than `limit` bytes is too large: a
/// file whose size the system tells is refused by it without being read,
/// and `out` is left empty; anything else (a pipe) is read to limit + 1
/// bytes, which `out` then holds, to tell what it is.
ReadResult read_all(int fd, std::size_t limit, TextBuffer* out, std::string* err);

/// Goes on reading `fd` to its end after the `out->size` bytes that `out`
/// holds of it already (what read_all found too large for a smaller
/// limit), now up to `limit`, as read_all does: a file whose size says it
/// is larger is too large without another byte read, and `out` keeps what
/// it held.
ReadResult read_on(int fd, std::size_t limit, TextBuffer* out, std::string* err);

/// Reads the first `limit` bytes of `fd`, or all of it when it is shorter.
bool read_head(int fd, std::size_t limit, std::string* head, std::string* err);

}  // namespace bitloom
