// bitloom's command line: -c/--config, -o/--output, -h/--help, and the
// start-up checks of the paths they name.
#pragma once

#include <string>
#include <vector>

#include "cli/outcome.h"
#include "cli/parse_words.h"
#include "cli/run_paths.h"

namespace bitloom {

using CommandLine = CheckedCommandLine<RunPaths>;

/// bitloom's options, usage line and help screen.
const OptionTable& bitloom_options();

/// What the arguments (without the program name) say; touches no file.
ParsedWords parse_command_line(const std::vector<std::string>& args);

/// Walks what the words say in their order, checking each path as it comes:
/// the LPC data file must open for reading, the image file for writing (it
/// is created empty when missing). Then the defaults of the options not
/// given, the LPC data file first, then the stray words.
CommandLine check_command_line(const ParsedWords& words);

}  // namespace bitloom
