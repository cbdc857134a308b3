#include <string>
#include <vector>

#include "cli/unpack_command_line.h"
#include "files/process.h"
#include "unpack.h"

int main(int argc, char** argv) {
  using namespace bitloom;
  prepare_for_writing();
  const std::string program = program_name(argc > 0 ? argv[0] : "", "bitloom-unpack");
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  const UnpackCommandLine command_line = check_unpack_command_line(parse_unpack_command_line(args));
  if (const auto status =
          report_command_line(command_line.outcome, command_line.message, unpack_options(), program)) {
    return *status;
  }
  return run_unpack(command_line.paths);
}
