#include "cli/unpack_command_line.h"

#include "cli/path_checks.h"

namespace bitloom {

UnpackCommandLine parse_unpack_command_line(const std::vector<std::string>& args) {
  UnpackCommandLine result;
  UnpackPaths& paths = result.paths;
  bool input_given = false;

  const auto take = [&](const OptionSpec& option, const std::optional<std::string>& value,
                        std::string* err) {
    switch (option.letter) {
      case 'i':
        paths.input_path = value.value_or(UnpackPaths{}.input_path);
        input_given = true;
        return open_for_reading("-i/--input", paths.input_path, &paths.input, err);
      case 'o':
        paths.output_path = value.value_or("-") == "-" ? "" : *value;
        return true;
      default:  // 'p'
        paths.mode = value ? pack_mode_for(*value) : std::nullopt;
        if (value && !paths.mode) {
          *err = "argument -p/--pack: '" + *value + "' names no bank; use bank0, bank1 or \"bank0 bank1\"";
          return false;
        }
        return true;
    }
  };

  const ScanResult scan = scan_options(args, {{'i', "input"}, {'o', "output"}, {'p', "pack"}}, take);
  if (scan.outcome != CommandLineOutcome::run) return no_run<UnpackPaths>(scan.outcome, scan.message);

  std::string err;
  if (!input_given && !take({'i', "input"}, std::nullopt, &err)) {
    return no_run<UnpackPaths>(CommandLineOutcome::error, err);
  }
  // The image is all the user has left of the data: never write over it.
  if (!paths.output_path.empty() && names_file(paths.output_path, paths.input.fd)) {
    return no_run<UnpackPaths>(CommandLineOutcome::error, "argument -o/--output: '" + paths.output_path +
                                                  "' is the image itself; refusing to overwrite it");
  }
  if (!scan.unrecognised.empty()) {
    return no_run<UnpackPaths>(CommandLineOutcome::error, unrecognised_message(scan.unrecognised));
  }
  return result;
}

std::string unpack_usage_line(std::string_view program) {
  return "usage: " + std::string(program) + " [-h] [-i [IMAGE]] [-o [OUTPUT]] [-p [MODE]]";
}

std::string unpack_help_screen(std::string_view program) {
  return unpack_usage_line(program) +
         "\n"
         "\n"
         "Turn a Quorvel ROM image back into an LPC data file\n"
         "\n"
         "options:\n"
         "  -h, --help            show this help message and exit\n"
         "  -i [IMAGE], --input [IMAGE]\n"
         "                        ROM image to read (default: quorvel.bin)\n"
         "  -o [OUTPUT], --output [OUTPUT]\n"
         "                        LPC data file to write (default: standard output)\n"
         "  -p [MODE], --pack [MODE]\n"
         "                        the banks the image holds, in the words of the pack\n"
         "                        key: bank0, bank1 or \"bank0 bank1\" (default: guessed)\n"
         "\n"
         "Without -p, an image whose two halves both begin with 0xFF is taken as two\n"
         "banks, and any other as one bank. A one-bank image may hold 0xFF at offset\n"
         "1024 by chance; give -p bank0 (or -p bank1) for it.\n";
}

}  // namespace bitloom
