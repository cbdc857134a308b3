// The command line: -c/--config, -o/--output, -h/--help and their checks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/option_scanner.h"
#include "run.h"

namespace bitloom {

using CommandLine = ParsedCommandLine<RunPaths>;

/// Reads the arguments (without the program name) left to right, checking
/// each path as it is read; see the help screen for the forms accepted.
CommandLine parse_command_line(const std::vector<std::string>& args);

/// "usage: <program> [-h] [-c [CONFIG]] [-o [OUTPUT]]"
std::string usage_line(std::string_view program);

/// The whole help screen, ending in a line break.
std::string help_screen(std::string_view program);

}  // namespace bitloom
