#include <csignal>
#include <string>
#include <vector>

#include "cli/unpack_command_line.h"
#include "unpack.h"

int main(int argc, char** argv) {
  using namespace bitloom;
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a write error, not a crash
  const std::string program = program_name(argc > 0 ? argv[0] : "", "bitloom-unpack");
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  const UnpackCommandLine command_line = parse_unpack_command_line(args);
  if (const auto status = report_command_line(command_line.outcome, program, unpack_help_screen(program),
                                              unpack_usage_line(program), command_line.message)) {
    return *status;
  }
  return run_unpack(command_line.paths);
}
