// One run: read the LPC data file, pack the selected banks, write the image.
#pragma once

#include <string>

#include "unique_fd.h"

namespace bitloom {

/// The two files of a run, as the user wrote them, with the handles that the
/// start-up checks opened on them. A pipe can be read only once, so the run
/// reads the LPC data file from `config`; without a handle it opens the path.
struct RunPaths {
  std::string config_path = "bitloom.ini";
  std::string output_path = "quorvel.bin";
  UniqueFd config;
  UniqueFd output;
};

/// Performs one run, printing its report on stdout (warnings on stderr), and
/// returns the exit status: 0 when the image was written, 1 after an error.
int run(const RunPaths& paths);

}  // namespace bitloom
