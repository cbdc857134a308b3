#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/unpack_command_line.h"
#include "unpack.h"

int main(int argc, char** argv) {
  using namespace bitloom;
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a write error, not a crash
  const std::string program = program_name(argc > 0 ? argv[0] : "", "bitloom-unpack");
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  UnpackCommandLine command_line = parse_unpack_command_line(args);
  switch (command_line.outcome) {
    case CommandLineOutcome::help:
      std::fputs(unpack_help_screen(program).c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineOutcome::error:
      std::fprintf(stderr, "%s\n%s: error: %s\n", unpack_usage_line(program).c_str(), program.c_str(),
                   command_line.message.c_str());
      return 2;
    case CommandLineOutcome::run:
      break;
  }
  return run_unpack(command_line.paths);
}
