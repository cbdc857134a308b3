// One run: read the LPC data file, pack the selected banks, write the image.
#pragma once

#include "files/standard_output.h"
#include "cli/run_paths.h"

namespace bitloom {

/// Performs one run on the files the start-up checks opened, printing its
/// report on stdout (warnings on stderr), and returns the exit status: 0
/// when the image was written and the report printed, 1 after an error or
/// when the report couldn't be printed (the image is written all the same).
int run(const RunPaths& paths, const StandardStreams& streams);

}  // namespace bitloom
