// bitloom-cmp's command line: FILE1 [FILE2], -p/--pack, -l/--list and -h/--help.
#pragma once

#include <string>
#include <vector>

#include "cli/outcome.h"
#include "cli/parse_words.h"
#include "cli/run_paths.h"

namespace bitloom {

using CmpCommandLine = CheckedCommandLine<CmpPaths>;

/// bitloom-cmp's options, usage line and help screen.
const OptionTable& cmp_options();

/// What the arguments (without the program name) say; touches no file.
ParsedWords parse_cmp_command_line(const std::vector<std::string>& args);

/// One or two operands, -p naming a bank, and standard input named once.
CmpCommandLine check_cmp_command_line(const ParsedWords& words);

}  // namespace bitloom
