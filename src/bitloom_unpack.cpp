#include <optional>
#include <string>
#include <vector>

#include "cli/unpack_command_line.h"
#include "files/arguments.h"
#include "files/process.h"
#include "unpack.h"

int main(int argc, char** argv) {
  using namespace bitloom;
  const StandardStreams streams = prepare_for_writing();
  if (!streams.ready) return 1;  // not even /dev/null to stand in for a closed stream
  const std::vector<std::string> words = command_line_words(argc, argv);
  const std::string program = program_name(words.empty() ? "" : words.front(), "bitloom-unpack");
  const std::vector<std::string> args(words.begin() + (words.empty() ? 0 : 1), words.end());

  const UnpackCommandLine command_line = check_unpack_command_line(parse_unpack_command_line(args));
  const std::optional<int> answered =
      report_command_line(command_line.outcome, command_line.message, unpack_options(), program, streams,
                          command_line.error_stream);
  const int status = answered ? *answered : run_unpack(command_line.paths, streams);
  // An image file the start-up check made and the run didn't fill goes.
  return remove_files_left(status, program);
}
