// The files one run of each program works on: the paths as the user wrote
// them, and the handles that the start-up checks opened on them. The command
// line fills these records and the runs take them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/open.h"
#include "files/unique_fd.h"
#include "core/rom_layout.h"

namespace bitloom {

inline constexpr const char* default_config_path = "bitloom.ini";
inline constexpr const char* default_image_path = "quorvel.bin";

/// The two files of a bitloom run. Both are open: a pipe can be read only
/// once, so the run reads the LPC data file from `config`.
struct RunPaths {
  std::string config_path = default_config_path;
  std::string output_path = default_image_path;
  UniqueFd config;
  OutputFile output;
  /// What the image file held when the check looked into it, when that was
  /// all of it, so that an edit made while the run waits for its data is
  /// kept.
  std::optional<std::string> output_seen;
};

/// What bitloom-unpack works on.
struct UnpackPaths {
  std::string input_path = default_image_path;
  std::string output_path;       ///< empty for standard output
  std::optional<PackMode> mode;  ///< from -p; else guessed from the image
  bool force = false;            ///< -f: replace a file bitloom-unpack didn't write, or one changed since
  UniqueFd input;                ///< opened by the start-up check
  OutputFile output;             ///< opened by the start-up check, unless standard output
  /// What the output file held when the check looked into it, so that an
  /// edit made while the run waits for its input is kept; none with -f.
  std::optional<std::string> output_seen;
};

/// What bitloom-cmp works on. The operands are opened by the run, which
/// names a file it can't use in its own form of message.
struct CmpPaths {
  std::vector<std::string> operands;  ///< one or two; "-" is standard input
  std::optional<PackMode> mode;       ///< from -p
  bool list = false;                  ///< -l: a line for every differing byte
};

}  // namespace bitloom
