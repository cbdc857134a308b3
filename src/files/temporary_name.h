// The name of the temporary file written beside a file that is replaced.
#pragma once

#include <string>

namespace bitloom {

/// ".bitloom-" and six letters or digits that differ from run to run and
/// from try to try: short, so that it fits beside a name of any length the
/// folder takes, and the same on every system.
std::string temporary_name(unsigned attempt);

}  // namespace bitloom
