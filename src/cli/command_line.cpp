#include "cli/command_line.h"

#include <optional>

#include "config/ini_reader.h"
#include "core/text_util.h"
#include "files/existing_output.h"
#include "files/open.h"
#include "readback/output_content.h"

namespace bitloom {
namespace {

// Why the image may not replace the file -o names, or nothing when it may.
// Only what is known to be replaceable is replaced: nothing yet, an image
// or a chip's dump, or a binary file. Anything that reads as text was
// written or kept by a person, and a file that can't be read to tell is
// not taken for anything. What was seen, when it was the whole file, goes
// to `seen`.
std::optional<std::string> refusal_to_replace(const OutputFile& output, std::optional<std::string>* seen) {
  if (output.watch >= 0) {
    *seen = "";  // the check made it, empty, just now
    return std::nullopt;
  }
  const ExistingOutput existing = look_into_output(output, output_head_size);
  if (!existing.regular && existing.reason.empty()) return std::nullopt;  // a device, FIFO or pipe
  constexpr const char* anyway = "; refusing to overwrite it (remove it first to replace it)";
  if (!existing.read) {
    // A file this user may not read may still be removed to replace it; a
    // failing disk is another matter.
    return "can't be read to see what it holds (" + existing.reason + ")" +
           (existing.denied ? anyway : "; refusing to overwrite it");
  }
  switch (output_content(existing.head, existing.size)) {
    case OutputContent::empty:
    case OutputContent::image:
    case OutputContent::binary:
      if (existing.head.size() < output_head_size) *seen = existing.head;
      return std::nullopt;
    case OutputContent::lpc_data:
      return std::string("is an LPC data file (it has a [Main] line)") + anyway;
    case OutputContent::text:
      return std::string("holds text, and an image never does") + anyway;
  }
  return std::nullopt;
}

// The image is binary: on the console it would show as garbage, and mix
// with the report.
std::string console_refusal(const OptionSpec& option, const std::string& path) {
  return "argument " + option_label(option) + ": '" + path +
         "' is the console, which carries the report; can't write the image to it";
}

}  // namespace

const OptionTable& bitloom_options() {
  static const OptionTable table{
      "Pack LPC data to Quorvel ROM",
      {help_option,
       {'c', "config", "CONFIG", "LPC data file", default_config_path},
       {'o', "output", "OUTPUT", "Output binary file (2 Kbytes)", default_image_path}},
      "",
      ""};
  return table;
}

ParsedWords parse_command_line(const std::vector<std::string>& args) {
  return parse_words(args, bitloom_options());
}

CommandLine check_command_line(const ParsedWords& words) {
  CommandLine result;
  RunPaths& paths = result.paths;
  const OptionSpec& config_option = option_for(bitloom_options(), 'c');
  const OptionSpec& output_option = option_for(bitloom_options(), 'o');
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
  const TakeOption take = [&](const OptionSpec& option, const std::optional<std::string>& value,
                              std::string* message) {
    std::string reason;
    switch (option.letter) {
      case 'c':
        paths.config_path = value.value_or(default_config_path);
        config_given = true;
        if (open_for_reading(paths.config_path, &paths.config, &reason)) return true;
        *message = open_error(option, paths.config_path, reason);
        return false;
      case 'o':
        paths.output_path = value.value_or(default_image_path);
        output_given = true;
        if (paths.output_path == standard_stream_name) {
          *message = "argument " + option_label(option) + ": can't write the image to standard output";
          return false;
        }
        // An image file made by an earlier -o goes: only the last gets the image.
        drop_output(&paths.output);
        if (open_for_writing(paths.output_path, &paths.output, &reason)) return true;
        // Without a console, its name fails to open: it is still the console.
        *message = names_console(paths.output_path) ? console_refusal(option, paths.output_path)
                                                    : open_error(option, paths.output_path, reason);
        return false;
      default:
        return true;  // not reached: the table has no other option that takes a value
    }
  };

  const CommandLineOutcome outcome = take_options(words, take, &err);
  if (outcome != CommandLineOutcome::run) return stop(outcome, err);
  if (!config_given && !take(config_option, std::nullopt, &err)) return stop(CommandLineOutcome::error, err);
  if (!output_given && !take(output_option, std::nullopt, &err)) return stop(CommandLineOutcome::error, err);

  // Standard output or error sent into the LPC data file (`>> data.ini`)
  // would add the report or the warnings to it, or read them back as keys.
  if (const int streams = streams_into_input(paths.config.fd)) {
    drop_output(&paths.output);
    return input_written_into<RunPaths>(option_label(config_option), paths.config_path, streams);
  }
  // Writing the image over the LPC data file would destroy the user's data;
  // links, other spellings and standard input redirected from the file are
  // all caught by its identity.
  if (same_file(paths.config.fd, paths.output.handle.fd)) {
    const std::string source = paths.config_path == standard_stream_name ? " (on standard input)" : "";
    return stop(CommandLineOutcome::error, "argument " + option_label(output_option) + ": '" +
                                               paths.output_path + "' is the LPC data file itself" + source +
                                               "; refusing to overwrite it");
  }
  // Nor over another LPC data file, which a slip of the hand or a pipe can
  // name (`cat data.ini | bitloom -c - -o data.ini`), or over notes, a
  // read-back or any other text: what a person wrote can't be made again
  // from an image.
  if (const std::optional<std::string> refusal = refusal_to_replace(paths.output, &paths.output_seen)) {
    return stop(CommandLineOutcome::error,
                "argument " + option_label(output_option) + ": '" + paths.output_path + "' " + *refusal);
  }
  // Standard output carries the report; the image would be mixed into it,
  // or (a file) replace it and leave the report to a file without a name.
  if (is_standard_output(paths.output.handle.fd)) {
    return stop(CommandLineOutcome::error, "argument " + option_label(output_option) + ": '" +
                                               paths.output_path +
                                               "' is standard output, which carries the report; "
                                               "can't write the image to it");
  }
  // Nor into standard error's file (`-o /dev/stderr 2>log.txt`), which
  // would lose the warnings that a build greps for.
  if (is_standard_error(paths.output.handle.fd)) {
    return stop(CommandLineOutcome::error, "argument " + option_label(output_option) + ": '" +
                                               paths.output_path +
                                               "' is standard error, which carries the warnings and errors; "
                                               "can't write the image to it");
  }
  // The image is binary: on the console it would show as garbage, like on
  // standard output. Any other device but the null one takes it, but keeps
  // no file, which is worth a word when the name looked like a file's.
  switch (device_kind(paths.output.handle.fd)) {
    case DeviceKind::console:
      return stop(CommandLineOutcome::error, console_refusal(output_option, paths.output_path));
    case DeviceKind::other:
      result.warnings.push_back(quote_path(paths.output_path) +
                                " is a device, not a file; nothing is saved as a file");
      break;
    case DeviceKind::none:
    case DeviceKind::null_device:
      break;
  }
  if (!words.stray.empty()) return stop(CommandLineOutcome::error, unrecognised_message(words.stray));
  return result;
}

}  // namespace bitloom
