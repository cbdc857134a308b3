// bitloom-unpack's command line: -i/--input, -o/--output, -p/--pack, -h/--help.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_scanner.h"
#include "config/lpc_config.h"
#include "unique_fd.h"

namespace bitloom {

/// What bitloom-unpack works on.
struct UnpackPaths {
  std::string input_path = "quorvel.bin";
  std::string output_path;        ///< empty for standard output
  std::optional<PackMode> mode;   ///< from -p; else guessed from the image
  UniqueFd input;                 ///< opened by the start-up check
};

using UnpackCommandLine = ParsedCommandLine<UnpackPaths>;

/// Reads the arguments (without the program name) with bitloom's option
/// conventions; the image must open for reading and -p must name a bank.
UnpackCommandLine parse_unpack_command_line(const std::vector<std::string>& args);

std::string unpack_usage_line(std::string_view program);

/// The whole help screen, ending in a line break.
std::string unpack_help_screen(std::string_view program);

}  // namespace bitloom
