#include "cli/command_line.h"

#include "files/open.h"

namespace bitloom {

const OptionTable& bitloom_options() {
  static const OptionTable table{
      "Pack LPC data to Quorvel ROM",
      {help_option,
       {'c', "config", "CONFIG", "LPC data file", default_config_path},
       {'o', "output", "OUTPUT", "Output binary file (2 Kbytes)", default_image_path}},
      ""};
  return table;
}

ParsedWords parse_command_line(const std::vector<std::string>& args) {
  return parse_words(args, bitloom_options());
}

CommandLine check_command_line(const ParsedWords& words) {
  CommandLine result;
  RunPaths& paths = result.paths;
  const OptionTable& table = bitloom_options();
  const OptionSpec& config_option = table.options[1];
  const OptionSpec& output_option = table.options[2];
  bool config_given = false;
  bool output_given = false;
  std::string err;
  // A command line that asks for no run leaves no image file that its
  // checks made.
  const auto stop = [&](CommandLineOutcome outcome, const std::string& message = "") {
    drop_output(&paths.output);
    return no_run<RunPaths>(outcome, message);
  };

  // Sets and checks a path option at once; a left-out value means the default.
  const auto take = [&](const OptionSpec& option, const std::optional<std::string>& value) {
    std::string reason;
    std::string* path = nullptr;
    bool opened = false;
    if (&option == &config_option) {
      paths.config_path = value.value_or(default_config_path);
      config_given = true;
      path = &paths.config_path;
      opened = open_for_reading(*path, &paths.config, &reason);
    } else {
      paths.output_path = value.value_or(default_image_path);
      output_given = true;
      path = &paths.output_path;
      if (*path == standard_input_name) {
        err = "argument " + option_label(option) + ": can't write the image to standard output";
        return false;
      }
      // An image file made by an earlier -o goes: only the last gets the image.
      drop_output(&paths.output);
      opened = open_for_writing(*path, &paths.output, &reason);
    }
    if (!opened) err = "argument " + option_label(option) + ": can't open '" + *path + "': " + reason;
    return opened;
  };

  for (const OptionWord& word : words.options) {
    if (!take(*word.option, word.value)) return stop(CommandLineOutcome::error, err);
  }
  if (words.end == WordsEnd::help) return stop(CommandLineOutcome::help);
  if (words.end == WordsEnd::error) return stop(CommandLineOutcome::error, words.error);
  if (!config_given && !take(config_option, std::nullopt)) return stop(CommandLineOutcome::error, err);
  if (!output_given && !take(output_option, std::nullopt)) return stop(CommandLineOutcome::error, err);

  // Writing the image over the LPC data file would destroy the user's data;
  // links, other spellings and standard input redirected from the file are
  // all caught by its identity.
  if (same_file(paths.config.fd, paths.output.handle.fd)) {
    const std::string source = paths.config_path == standard_input_name ? " (on standard input)" : "";
    return stop(CommandLineOutcome::error, "argument " + option_label(output_option) + ": '" +
                                               paths.output_path + "' is the LPC data file itself" + source +
                                               "; refusing to overwrite it");
  }
  if (!words.stray.empty()) return stop(CommandLineOutcome::error, unrecognised_message(words.stray));
  return result;
}

}  // namespace bitloom
