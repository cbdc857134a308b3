#include <string>
#include <vector>

#include "cli/command_line.h"
#include "files/process.h"
#include "run.h"

int main(int argc, char** argv) {
  using namespace bitloom;
  prepare_for_writing();
  const std::string program = program_name(argc > 0 ? argv[0] : "", "bitloom");
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  const CommandLine command_line = check_command_line(parse_command_line(args));
  if (const auto status =
          report_command_line(command_line.outcome, command_line.message, bitloom_options(), program)) {
    return *status;
  }
  return run(command_line.paths);
}
