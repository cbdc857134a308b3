// One bitloom-unpack run: read a ROM image, decode its banks, write an LPC
// data file that packs back to the same image.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "files/standard_output.h"
#include "cli/run_paths.h"

namespace bitloom {

/// The mode of an image when -p doesn't say: two banks when both halves
/// begin with the lead byte, otherwise one. `why` tells the user what was seen.
PackMode guess_pack_mode(std::span<const std::uint8_t> rom, std::string* why);

/// Performs one run; messages go to stderr, as the LPC data file may go to
/// stdout. Returns 0 when the file was written, 1 after an error.
int run_unpack(const UnpackPaths& paths, const StandardStreams& streams);

}  // namespace bitloom
