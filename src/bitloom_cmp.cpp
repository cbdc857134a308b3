/*
 * Compares or sums up images: the arguments are parsed and checked, and either the command line is
 * answered at once or the checked paths go to the run. Both ways pass through the same cleanup.
 */
#include <optional>
#include <string>
#include <vector>

#include "cli/cmp_command_line.h"
#include "cmp.h"
#include "files/arguments.h"
#include "files/cleanup.h"
#include "files/process.h"

int main(int argc, char** argv) {
  using namespace bitloom;
  const StandardStreams streams = prepare_for_writing();
  // Not 1, which this program's help gives to images that differ.
  if (!streams.ready) return 2;  // not even /dev/null to stand in for a closed stream
  const std::vector<std::string> words = command_line_words(argc, argv);
  const std::string program = program_name(words.empty() ? "" : words.front(), "bitloom-cmp");
  const std::vector<std::string> args(words.begin() + (words.empty() ? 0 : 1), words.end());

  const CmpCommandLine command_line = check_cmp_command_line(parse_cmp_command_line(args));
  const std::optional<int> answered = report_command_line(
      command_line.outcome, command_line.message, cmp_options(), program, streams, command_line.error_stream);
  // Settled before the cleanup, which therefore can't alter it.
  const int status = answered ? *answered : run_cmp(command_line.paths, streams);
  remove_watched_files();
  return status;
}
