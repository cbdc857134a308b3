// One bitloom-unpack run: read a ROM image, decode its banks, write an LPC
// data file that packs back to the same image.
#pragma once

#include "files/standard_output.h"
#include "cli/run_paths.h"

namespace bitloom {

/// Performs one run; messages go to stderr, as the LPC data file may go to
/// stdout. Returns 0 when the file was written, 1 after an error.
int run_unpack(const UnpackPaths& paths, const StandardStreams& streams);

}  // namespace bitloom
