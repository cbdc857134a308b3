/*
 * Takes one pack from start-up to exit status: it readies the standard streams, parses and checks
 * the arguments, then either answers at once or runs with the paths the checks opened. The streams
 * come first, since a file opened while one is closed could be given its descriptor number.
 */
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "files/arguments.h"
#include "files/process.h"
#include "files/standard_output.h"
#include "run.h"

int main(int argc, char** argv) {
  using namespace bitloom;
  const StandardStreams streams = prepare_for_writing();
  if (!streams.ready) return 1;  // not even /dev/null to stand in for a closed stream
  const std::vector<std::string> words = command_line_words(argc, argv);
  const std::string program = program_name(words.empty() ? "" : words.front(), "bitloom");
  // With no words at all, begin() + 1 would pass the end, so the list stays empty.
  const std::vector<std::string> args(words.begin() + (words.empty() ? 0 : 1), words.end());

  const CommandLine command_line = check_command_line(parse_command_line(args));
  const std::optional<int> answered =
      report_command_line(command_line.outcome, command_line.message, bitloom_options(), program, streams,
                          command_line.error_stream);
  if (!answered) {
    for (const std::string& warning : command_line.warnings) {
      print_formatted(stderr, "%s: warning: %s\n", program.c_str(), warning.c_str());
    }
  }
  const int status = answered ? *answered : run(command_line.paths, streams);
  // An image file the start-up check made and the run didn't fill goes.
  return remove_files_left(status, program);
}
