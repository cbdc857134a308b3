#include <csignal>
#include <cstdio>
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
  switch (command_line.outcome) {
    case CommandLineOutcome::help:
      std::fputs(help_screen(program).c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineOutcome::error:
      std::fprintf(stderr, "%s\n%s: error: %s\n", usage_line(program).c_str(), program.c_str(),
                   command_line.message.c_str());
      return 2;
    case CommandLineOutcome::run:
      break;
  }
  return run(command_line.paths);
}
