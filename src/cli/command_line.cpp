#include "cli/command_line.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>

#include "cli/path_checks.h"

namespace bitloom {
namespace {

// The image file must open for writing. It is created when missing, but an
// existing file is neither truncated nor changed here.
bool check_output(const std::string& path, UniqueFd* fd, std::string* err) {
  if (path == "-") {
    *err = "argument -o/--output: can't write the image to standard output";
    return false;
  }
  UniqueFd opened(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (opened.fd < 0) {
    *err = "argument -o/--output: can't open '" + path + "': " + std::strerror(errno);
    return false;
  }
  *fd = std::move(opened);
  return true;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine result;
  RunPaths& paths = result.paths;
  bool config_given = false;
  bool output_given = false;

  // Sets and checks a path option at once; a left-out value means the default.
  const auto take = [&](const OptionSpec& option, const std::optional<std::string>& value,
                        std::string* err) {
    if (option.letter == 'c') {
      paths.config_path = value.value_or(RunPaths{}.config_path);
      config_given = true;
      return open_for_reading("-c/--config", paths.config_path, &paths.config, err);
    }
    paths.output_path = value.value_or(RunPaths{}.output_path);
    output_given = true;
    return check_output(paths.output_path, &paths.output, err);
  };

  const ScanResult scan = scan_options(args, {{'c', "config"}, {'o', "output"}}, take);
  if (scan.outcome != CommandLineOutcome::run) return no_run<RunPaths>(scan.outcome, scan.message);

  std::string err;
  if (!config_given && !take({'c', "config"}, std::nullopt, &err)) return no_run<RunPaths>(CommandLineOutcome::error, err);
  if (!output_given && !take({'o', "output"}, std::nullopt, &err)) return no_run<RunPaths>(CommandLineOutcome::error, err);

  // Writing the image over the LPC data file would destroy the user's data;
  // links and other spellings of the same file are caught by its identity.
  if (paths.config_path != "-" && same_file(paths.config.fd, paths.output.fd)) {
    return no_run<RunPaths>(CommandLineOutcome::error, "argument -o/--output: '" + paths.output_path +
                                                  "' is the LPC data file itself; refusing to overwrite it");
  }
  if (!scan.unrecognised.empty()) {
    return no_run<RunPaths>(CommandLineOutcome::error, unrecognised_message(scan.unrecognised));
  }
  return result;
}

std::string usage_line(std::string_view program) {
  return "usage: " + std::string(program) + " [-h] [-c [CONFIG]] [-o [OUTPUT]]";
}

std::string help_screen(std::string_view program) {
  return usage_line(program) +
         "\n"
         "\n"
         "Pack LPC data to Quorvel ROM\n"
         "\n"
         "options:\n"
         "  -h, --help            show this help message and exit\n"
         "  -c [CONFIG], --config [CONFIG]\n"
         "                        LPC data file (default: bitloom.ini)\n"
         "  -o [OUTPUT], --output [OUTPUT]\n"
         "                        Output binary file (2 Kbytes) (default: quorvel.bin)\n";
}

}  // namespace bitloom
