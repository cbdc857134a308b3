#include <csignal>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "run.h"

int main(int argc, char** argv) {
  using namespace bitloom;
  // An exceeded file-size limit must be a write error that keeps the old
  // image, not a signal that kills the run half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string program = program_name(argc > 0 ? argv[0] : "", "bitloom");
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  CommandLine command_line = parse_command_line(args);
  if (const auto status = report_command_line(command_line.outcome, program, help_screen(program),
                                              usage_line(program), command_line.message)) {
    return *status;
  }
  return run(command_line.paths);
}
