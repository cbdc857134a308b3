// Diagnostics about the LPC data file on stderr, as bitloom and bitloom-cmp
// both print them.
#pragma once

#include <cstddef>
#include <string_view>

#include "config/diagnostics.h"

namespace bitloom {

/// Prints on stderr, in compiler form, the diagnostics from `*printed` on,
/// and moves `*printed` past them. A kind of warning past its cap gets its
/// count first, as the warnings of each step are all in by the time it is
/// printed; `last` (nothing more will be read) adds the count of errors
/// beyond those shown.
void print_diagnostics(std::string_view file, Diagnostics* diagnostics, std::size_t* printed,
                       bool last = false);

}  // namespace bitloom
