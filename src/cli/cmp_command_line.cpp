/*
 * Turns bitloom-cmp's arguments into checked operands and options, or into a message that ends the
 * program. One option table serves both the parse and the messages; the check applies the options
 * through a callback, then sorts and tests the stray words. The first fault found is returned, so
 * the order of the tests decides which message is shown.
 */
#include "cli/cmp_command_line.h"

#include <algorithm>

#include "config/lpc_config.h"
#include "files/open.h"

namespace bitloom {
namespace {

constexpr int standard_input = 0;

}  // namespace

const OptionTable& cmp_options() {
  // Parsed words point at entries of this table, so it must be one object that outlives them, not
  // a fresh one for each call.
  static const OptionTable table{"Compare a Quorvel ROM image with the one expected, or sum one up",
                                 {help_option,
                                  {'p', "pack", "MODE",
                                   "the banks two images hold, in the words of the pack\n"
                                   "key: bank0, bank1 or \"bank0 bank1\"",
                                   "from a data file, else guessed from FILE1"},
                                  {'l', "list", "",
                                   "a line for every differing byte: its address, the\n"
                                   "expected and found bytes, and the bank, item, bit\n"
                                   "and digits it holds",
                                   ""}},
                                 "FILE1 and FILE2 are each a ROM image of 2048 bytes (or a 2732's read of\n"
                                 "4096), as a binary or as Intel HEX or S-records, or an LPC data file (a\n"
                                 "file with a line that is [Main]), packed as bitloom packs it; - is\n"
                                 "standard input. FILE1 is what is expected, FILE2 what was found, but\n"
                                 "an LPC data file is always what is expected.\n"
                                 "With FILE1 alone, its pack mode, digit lengths and checksums are shown.\n"
                                 "Status 0: the same (or one file shown), 1: different, 2: trouble.\n",
                                 "FILE1 [FILE2]"};
  return table;
}

ParsedWords parse_cmp_command_line(const std::vector<std::string>& args) {
  return parse_words(args, cmp_options());
}

CmpCommandLine check_cmp_command_line(const ParsedWords& words) {
  CmpCommandLine result;
  CmpPaths& paths = result.paths;
  std::string err;
  const TakeOption take = [&](const OptionSpec& option, const std::optional<std::string>& value,
                              std::string* message) {
    if (option.letter == 'l') {
      paths.list = true;
      return true;
    }
    // Whatever isn't -l is handled here as -p, so another option in the table needs its own branch
    // above. Each call overwrites the mode: a later -p replaces an earlier one, and a missing
    // value clears it without being a fault.
    paths.mode = value ? pack_mode_for(*value) : std::nullopt;
    if (value && !paths.mode) {
      *message = "argument " + option_label(option) + ": '" + *value +
                 "' names no bank; use bank0, bank1 or \"bank0 bank1\"";
      return false;
    }
    return true;
  };
  const CommandLineOutcome outcome = take_options(words, take, &err);
  if (outcome != CommandLineOutcome::run) return no_run<CmpPaths>(outcome, err);

  // The stray words are the operands, but a word that reads as an option
  // is one this program doesn't know, unless it comes after "--".
  std::vector<std::string> unknown;
  // Words after "--" are the last ones in stray. For `a.bin -x -- -b` stray holds three words with
  // one after the end, so options_end is 2: -x is unknown, -b an operand.
  const std::size_t options_end = words.stray.size() - words.stray_after_end;
  for (std::size_t i = 0; i < words.stray.size(); ++i) {
    const std::string& word = words.stray[i];
    // A lone "-" is one character long and so stays an operand, standard input.
    if (i < options_end && word.size() > 1 && word[0] == '-') {
      unknown.push_back(word);
    } else {
      paths.operands.push_back(word);
    }
  }
  // Tested before the operand count, so that `-x` alone is reported as unknown and not as a
  // missing FILE1.
  if (!unknown.empty()) return no_run<CmpPaths>(CommandLineOutcome::error, unrecognised_message(unknown));
  if (paths.operands.empty()) {
    return no_run<CmpPaths>(CommandLineOutcome::error, "the following arguments are required: FILE1");
  }
  if (paths.operands.size() > 2) {
    // Only the words past the second are named: `a b c` complains of c.
    const std::vector<std::string> extra(paths.operands.begin() + 2, paths.operands.end());
    return no_run<CmpPaths>(CommandLineOutcome::error, unrecognised_message(extra));
  }
  if (paths.operands.size() == 2 && paths.operands[0] == standard_stream_name &&
      paths.operands[1] == standard_stream_name) {
    return no_run<CmpPaths>(CommandLineOutcome::error, "standard input (-) can be read only once");
  }
  // The report or the errors sent into a file compared (`>> a.bin`) would
  // change it before it is read.
  for (std::size_t i = 0; i < paths.operands.size(); ++i) {
    const std::string& operand = paths.operands[i];
    // Standard input has no path to look up, so it is checked by its descriptor, any other operand
    // by its name.
    const int streams =
        operand == standard_stream_name ? streams_into_input(standard_input) : streams_into_input(operand);
    if (streams != 0) return input_written_into<CmpPaths>("FILE" + std::to_string(i + 1), operand, streams);
  }
  return result;
}

}  // namespace bitloom
