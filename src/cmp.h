// One bitloom-cmp run: two images (or data files packed in memory)
// compared in the user's terms, or one summed up.
#pragma once

#include "cli/run_paths.h"
#include "files/standard_output.h"

namespace bitloom {

/// Performs one run: the comparison or the summary on stdout, trouble on
/// stderr. Returns 0 when the two are the same or one was summed up, 1 when
/// they differ, 2 when a file can't be used.
int run_cmp(const CmpPaths& paths, const StandardStreams& streams);

}  // namespace bitloom
