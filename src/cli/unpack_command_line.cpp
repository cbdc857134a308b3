#include "cli/unpack_command_line.h"

#include <cerrno>
#include <cstring>

#include "config/unpack_mark.h"
#include "config/lpc_config.h"
#include "files/existing_output.h"
#include "files/open.h"

namespace bitloom {
namespace {

// Enough for the whole of a file bitloom-unpack writes: a first line that
// names the image by a path as long as an argument can be (128 KiB, four
// times that with control bytes escaped), and the digits, at most some
// 13 KB. A longer file is not one it wrote as it stands.
constexpr std::size_t unpack_file_room = std::size_t{1} << 20;

}  // namespace

const OptionTable& unpack_options() {
  static const OptionTable table{
      "Turn a Quorvel ROM image back into an LPC data file",
      {help_option,
       {'i', "input", "IMAGE", "ROM image to read", default_image_path},
       {'o', "output", "OUTPUT", "LPC data file to write", "standard output"},
       {'p', "pack", "MODE",
        "the banks the image holds, in the words of the pack\n"
        "key: bank0, bank1 or \"bank0 bank1\"",
        "guessed"},
       {'f', "force", "",
        "replace an output file that bitloom-unpack didn't write,\n"
        "or one changed since it wrote it",
        ""}},
      "Without -p, an image whose two halves both begin with 0xFF is taken as two\n"
      "banks (also when its first byte is one bit from 0xFF, as a bad bit of the\n"
      "chip reads), and any other as one bank. A one-bank image may hold 0xFF at\n"
      "offset 1024 by chance; give -p bank0 (or -p bank1) for it.\n",
      ""};
  return table;
}

ParsedWords parse_unpack_command_line(const std::vector<std::string>& args) {
  return parse_words(args, unpack_options());
}

UnpackCommandLine check_unpack_command_line(const ParsedWords& words) {
  UnpackCommandLine result;
  UnpackPaths& paths = result.paths;
  bool input_given = false;
  std::string err;
  // A command line that asks for no run leaves no file that its checks made.
  const auto stop = [&](CommandLineOutcome outcome, const std::string& message = "") {
    drop_output(&paths.output);
    return no_run<UnpackPaths>(outcome, message);
  };

  const TakeOption take = [&](const OptionSpec& option, const std::optional<std::string>& value,
                              std::string* message) {
    std::string reason;
    switch (option.letter) {
      case 'i':
        paths.input_path = value.value_or(default_image_path);
        input_given = true;
        if (open_for_reading(paths.input_path, &paths.input, &reason)) return true;
        *message = open_error(option, paths.input_path, reason);
        return false;
      case 'o':
        // An empty path names no file; taking it for standard output would
        // hide a variable that the user's script left empty.
        if (value && value->empty()) {
          *message = open_error(option, "", std::strerror(ENOENT));
          return false;
        }
        paths.output_path = value.value_or(standard_stream_name) == standard_stream_name ? "" : *value;
        // A file made by an earlier -o goes: only the last gets the text.
        drop_output(&paths.output);
        if (paths.output_path.empty() || open_for_writing(paths.output_path, &paths.output, &reason)) {
          return true;
        }
        *message = open_error(option, paths.output_path, reason);
        return false;
      case 'p':
        paths.mode = value ? pack_mode_for(*value) : std::nullopt;
        if (value && !paths.mode) {
          *message = "argument " + option_label(option) + ": '" + *value +
                     "' names no bank; use bank0, bank1 or \"bank0 bank1\"";
          return false;
        }
        return true;
      case 'f':
        paths.force = true;
        return true;
      default:
        return true;  // not reached: the table has no other option
    }
  };

  const CommandLineOutcome outcome = take_options(words, take, &err);
  if (outcome != CommandLineOutcome::run) return stop(outcome, err);
  if (!input_given && !take(option_for(unpack_options(), 'i'), std::nullopt, &err)) {
    return stop(CommandLineOutcome::error, err);
  }

  // Nor write the text or the messages into it through a standard stream
  // (`>> img.bin`, `1<> img.bin`).
  if (const int streams = streams_into_input(paths.input.fd)) {
    drop_output(&paths.output);
    return input_written_into<UnpackPaths>(option_label(option_for(unpack_options(), 'i')), paths.input_path,
                                           streams);
  }
  // The image is all the user has left of the data: never write over it.
  // Both files are open, so links, long paths and other spellings are all
  // seen through by the identity of what the writer will write to.
  if (!paths.output_path.empty() && same_file(paths.output.handle.fd, paths.input.fd)) {
    return stop(CommandLineOutcome::error, "argument " + option_label(option_for(unpack_options(), 'o')) +
                                               ": '" + paths.output_path +
                                               "' is the image itself; refusing to overwrite it");
  }
  // The messages go to standard error: a file there would get the text in
  // their place, and lose them. That holds when standard output goes there
  // too (`-o log.txt >log.txt 2>&1`): the regular file opened by its path is
  // replaced, or written from its start, over the messages already in it.
  // `-o -` writes through standard output itself, after them. A terminal or
  // a pipe that both streams go to keeps everything written to it, in order
  // (`-o /dev/stdout 2>&1 | less`).
  const int fd = paths.output.handle.fd;
  if (!paths.output_path.empty() && is_standard_error(fd) &&
      (!is_standard_output(fd) || streams_into_input(fd) != 0)) {
    return stop(CommandLineOutcome::error, "argument " + option_label(option_for(unpack_options(), 'o')) +
                                               ": '" + paths.output_path +
                                               "' is standard error, which carries the messages; can't write "
                                               "the LPC data file to it");
  }
  // A data file the user wrote holds remarks, helper keys and a layout that
  // no dump brings back; one bitloom-unpack wrote can be made again, but
  // only as long as nobody changed it since: its text mark tells.
  if (!paths.output_path.empty() && !paths.force) {
    const ExistingOutput existing = look_into_output(paths.output, unpack_file_room + 1);
    const std::string refusal =
        "argument " + option_label(option_for(unpack_options(), 'o')) + ": '" + paths.output_path + "' ";
    // A file that can't be read is not taken for anything. -f replaces one
    // this user may not read, but is no cure for a disk that fails.
    if (!existing.reason.empty()) {
      return stop(CommandLineOutcome::error, refusal + "can't be read to see what it holds (" +
                                                 existing.reason + "); refusing to overwrite it" +
                                                 (existing.denied ? " (-f replaces it)" : ""));
    }
    if (existing.regular && !existing.head.empty() && !written_by_unpack(existing.head)) {
      return stop(CommandLineOutcome::error,
                  refusal + "was not written by bitloom-unpack; refusing to overwrite it (-f replaces it)");
    }
    // A file cut at the room may have been as bitloom-unpack wrote it only
    // with a path longer than any system takes: it has been changed.
    const UnpackMark mark = !existing.regular || existing.head.empty() ? UnpackMark::holds
                            : existing.head.size() > unpack_file_room  ? UnpackMark::differs
                                                                       : unpack_mark(existing.head);
    if (mark == UnpackMark::differs) {
      return stop(CommandLineOutcome::error, refusal +
                                                 "was changed since bitloom-unpack wrote it; refusing to "
                                                 "overwrite it (-f replaces it)");
    }
    if (mark == UnpackMark::missing) {
      return stop(CommandLineOutcome::error,
                  refusal +
                      "has no text mark, so it was changed since bitloom-unpack wrote it, or an older "
                      "bitloom-unpack wrote it; refusing to overwrite it (-f replaces it)");
    }
    // The run may wait long for its input (a programmer reading the chip
    // into a pipe): the file must still hold this when it is replaced.
    if (existing.regular) paths.output_seen = existing.head;
  }
  if (!words.stray.empty()) return stop(CommandLineOutcome::error, unrecognised_message(words.stray));
  return result;
}

}  // namespace bitloom
