// One run: read the LPC data file, pack the selected banks, write the image.
#pragma once

#include <string>

namespace bitloom {

/// The two files of a run, as the user wrote them.
struct RunPaths {
  std::string config_path = "bitloom.ini";
  std::string output_path = "quorvel.bin";
};

/// Performs one run, printing its report on stdout (warnings on stderr), and
/// returns the exit status: 0 when the image was written, 1 after an error.
int run(const RunPaths& paths);

}  // namespace bitloom
