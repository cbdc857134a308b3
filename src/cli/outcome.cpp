/*
 * Settles what a parsed command line leads to and words the messages for the cases that end
 * without a run. take_options turns the parsed words into an outcome, report_command_line turns an
 * outcome into output and an exit status, and remove_files_left can still change a status of
 * success at the end. Status 0 means the help was shown, 1 that it couldn't be written or a file
 * was left behind, and 2 an argument error.
 */
#include "cli/outcome.h"

#include <cstdio>
#include <cstring>

#include "files/arguments.h"
#include "files/cleanup.h"
#include "core/text_util.h"

namespace bitloom {

CommandLineOutcome take_options(const ParsedWords& words, const TakeOption& take, std::string* err) {
  // The options go first even when the reading ended in help or an error, so a refused option is
  // reported ahead of a later mistake in the words, and it hides a later -h.
  for (const OptionWord& word : words.options) {
    if (!take(*word.option, word.value, err)) return CommandLineOutcome::error;
  }
  switch (words.end) {
    case WordsEnd::help:
      return CommandLineOutcome::help;
    case WordsEnd::error:
      *err = words.error;
      return CommandLineOutcome::error;
    case WordsEnd::all_read:
      break;
  }
  return CommandLineOutcome::run;
}

std::string open_error(const OptionSpec& option, const std::string& path, const std::string& reason) {
  return "argument " + option_label(option) + ": can't open '" + path + "': " + reason;
}

std::string input_written_message(const std::string& label, const std::string& path, int streams) {
  const std::string input = path == standard_stream_name ? "standard input" : "'" + path + "'";
  const char* written = streams == (output_into_input | error_into_input)
                            ? "standard output and standard error go"
                        : streams == output_into_input ? "standard output goes"
                                                       : "standard error goes";
  return "argument " + label + ": " + input + " is the file " + written +
         " to; refusing to write into a file being read";
}

std::string unrecognised_message(const std::vector<std::string>& words) {
  std::string message = "unrecognized arguments:";
  for (const std::string& word : words) message += " " + word;
  return message;
}

std::optional<int> report_command_line(CommandLineOutcome outcome, const std::string& message,
                                       const OptionTable& table, const std::string& program,
                                       const StandardStreams& streams, std::FILE* error_stream) {
  switch (outcome) {
    case CommandLineOutcome::help:
      // A nonzero result is an error number, which strerror puts into words below.
      if (const int error = write_standard_output(help_screen(table, program), streams)) {
        // Status 0 would tell a script that the help was shown.
        print_formatted(stderr, "%s: cannot write the help screen: %s\n", program.c_str(),
                        std::strerror(error));
        return 1;
      }
      return 0;
    case CommandLineOutcome::error:
      // A null stream silences the message but not the failure: the status is 2 all the same.
      if (error_stream != nullptr) {
        print_formatted(error_stream, "%s\n%s: error: %s\n", usage_line(table, program).c_str(),
                        program.c_str(), message.c_str());
      }
      return 2;
    case CommandLineOutcome::run:
      break;
  }
  return std::nullopt;
}

std::string program_name(std::string_view argv0, std::string_view fallback) {
  const std::size_t slash = argv0.find_last_of(folder_separators);
  std::string_view name = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
  // Windows starts "bitloom" as "bitloom.exe", or "BITLOOM.EXE" when typed so.
  if (!program_suffix.empty() && name.size() > program_suffix.size() &&
      to_lower(name.substr(name.size() - program_suffix.size())) == program_suffix) {
    // The suffix is compared in lower case but cut from the name as typed, so "BITLOOM.EXE"
    // becomes "BITLOOM" where the suffix is ".exe". The size test keeps a name that is nothing but
    // the suffix.
    name.remove_suffix(program_suffix.size());
  }
  return std::string(name.empty() ? fallback : name);
}

int remove_files_left(int status, const std::string& program) {
  for (const std::string& left : remove_watched_files()) {
    print_formatted(stderr, "%s: error: %s\n", program.c_str(), left.c_str());
    // Only a success is changed: a status of 2 stays 2, and the loop goes on to name the remaining
    // files.
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace bitloom
