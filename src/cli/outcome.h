// What a checked command line asks for, and how a program answers the
// command lines that ask for no run.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/option_table.h"
#include "cli/parse_words.h"
#include "files/open.h"
#include "files/standard_output.h"

namespace bitloom {

enum class CommandLineOutcome { run, help, error };

/// What a command line asks for: a run on `paths`, the help screen, or an
/// argument error described by `message`.
template <class Paths>
struct CheckedCommandLine {
  CommandLineOutcome outcome = CommandLineOutcome::run;
  Paths paths;
  std::string message;
  std::vector<std::string> warnings;  ///< for stderr before a run
  /// Where an argument error is printed: stderr, unless that is a file the
  /// run reads, which the message would change; then stdout, or nowhere
  /// (null) when stdout is one too.
  std::FILE* error_stream = stderr;
};

/// A command line that asks for no run: help, or an error with `message`.
template <class Paths>
CheckedCommandLine<Paths> no_run(CommandLineOutcome outcome, std::string message = "") {
  CheckedCommandLine<Paths> result;
  result.outcome = outcome;
  result.message = std::move(message);
  return result;
}

/// Checks one option as it comes; false, with the message set, to stop.
using TakeOption =
    std::function<bool(const OptionSpec& option, const std::optional<std::string>& value, std::string* err)>;

/// Hands each option the words gave to `take`, in their order, then comes
/// to the stop the words came to: error at the first option `take` refuses
/// or at an error in the words (with `err` set), help where -h stood, or run
/// when the words were read to their end.
CommandLineOutcome take_options(const ParsedWords& words, const TakeOption& take, std::string* err);

/// "argument -c/--config: can't open 'PATH': REASON"
std::string open_error(const OptionSpec& option, const std::string& path, const std::string& reason);

/// The argument error for an input, `path` given to `label` ("-c/--config",
/// "FILE1"), that the standard streams `streams` (as streams_into_input
/// says) write into; printed where it changes no input.
template <class Paths>
CheckedCommandLine<Paths> input_written_into(const std::string& label, const std::string& path, int streams);

/// "unrecognized arguments: a b" for the stray words.
std::string unrecognised_message(const std::vector<std::string>& words);

/// What main does with a command line that doesn't ask for a run: prints the
/// help screen on stdout (status 0; 1 with a message on stderr when it
/// can't be printed), or the usage line and the error on stderr (status 2).
/// Returns nullopt when the command line asks for a run.
std::optional<int> report_command_line(CommandLineOutcome outcome, const std::string& message,
                                       const OptionTable& table, const std::string& program,
                                       const StandardStreams& streams, std::FILE* error_stream = stderr);

std::string input_written_message(const std::string& label, const std::string& path, int streams);

template <class Paths>
CheckedCommandLine<Paths> input_written_into(const std::string& label, const std::string& path, int streams) {
  CheckedCommandLine<Paths> result =
      no_run<Paths>(CommandLineOutcome::error, input_written_message(label, path, streams));
  result.error_stream = (streams & error_into_input) == 0    ? stderr
                        : (streams & output_into_input) == 0 ? stdout
                                                             : nullptr;
  return result;
}

/// What main does last: removes the files the run made and didn't keep,
/// and names on stderr each one that can't be removed, which makes a status
/// of 0 a 1. Returns the status to exit with.
int remove_files_left(int status, const std::string& program);

/// The name the program was started under, without directories (and on
/// Windows without ".exe").
std::string program_name(std::string_view argv0, std::string_view fallback);

}  // namespace bitloom
