// Reading a whole file into memory.
#pragma once

#include <cstddef>
#include <string>

#include "text_util.h"

namespace bitloom {

/// Reads `fd` to its end. A file of more than `limit` bytes sets
/// `too_large` and returns false: a file whose size the system tells is
/// refused by it without being read, and `out` is left empty; anything else
/// (a pipe) is read to limit + 1 bytes, which `out` then holds, to tell
/// what it is. A read error or a lack of memory returns false too, with
/// `reason` set.
bool read_all(int fd, std::size_t limit, TextBuffer* out, bool* too_large, std::string* reason);

/// Reads the first `limit` bytes of `fd`, or all of it when it is shorter.
bool read_head(int fd, std::size_t limit, std::string* head, std::string* reason);

}  // namespace bitloom
