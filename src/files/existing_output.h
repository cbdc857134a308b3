// Reading what an output file holds before it is replaced, so that a run
// can refuse to replace something the user can't get back.
#pragma once

#include <cstddef>

#include "files/open.h"
#include "text_util.h"

namespace bitloom {

/// Reads the file `out` holds open for writing, when it is a regular file
/// that this process may read and holds at most `limit` bytes. False when
/// there is nothing to read that way: a FIFO, a device or a pipe (never
/// opened for this, as opening or reading one could block or take data
/// meant for another), a file that can't be read, or a larger one.
bool read_existing_output(const OutputFile& out, std::size_t limit, TextBuffer* text);

}  // namespace bitloom
