// bitloom-unpack's command line: -i/--input, -o/--output, -p/--pack,
// -h/--help, and the start-up checks.
#pragma once

#include <string>
#include <vector>

#include "cli/outcome.h"
#include "cli/parse_words.h"
#include "cli/run_paths.h"

namespace bitloom {

using UnpackCommandLine = CheckedCommandLine<UnpackPaths>;

/// bitloom-unpack's options, usage line and help screen.
const OptionTable& unpack_options();

/// What the arguments (without the program name) say; touches no file.
ParsedWords parse_unpack_command_line(const std::vector<std::string>& args);

/// Walks what the words say in their order: the image must open for reading
/// and -p must name a bank; the output may not be the image itself.
UnpackCommandLine check_unpack_command_line(const ParsedWords& words);

}  // namespace bitloom
