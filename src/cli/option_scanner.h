// The option conventions bitloom's programs share: short and long forms,
// values attached, after '=' or in the next argument, abbreviated long
// names, -h taking effect when reached, and stray words collected.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bitloom {

enum class CommandLineOutcome { run, help, error };

/// What a command line asks for: a run on `paths`, the help screen, or an
/// argument error described by `message`.
template <class Paths>
struct ParsedCommandLine {
  CommandLineOutcome outcome = CommandLineOutcome::run;
  Paths paths;
  std::string message;
};

/// A command line that asks for no run: help, or an error with `message`.
template <class Paths>
ParsedCommandLine<Paths> no_run(CommandLineOutcome outcome, std::string message) {
  ParsedCommandLine<Paths> result;
  result.outcome = outcome;
  result.message = std::move(message);
  return result;
}

/// One option that takes a value; -h/--help is always there besides.
struct OptionSpec {
  char letter;
  std::string_view name;
};

/// Called for each option as it is read, with its value, or nullopt when
/// the value was left out. Returns false, with `err` set, to stop at once.
using OptionHandler =
    std::function<bool(const OptionSpec& option, const std::optional<std::string>& value, std::string* err)>;

struct ScanResult {
  CommandLineOutcome outcome = CommandLineOutcome::run;
  std::string message;                    ///< for an error
  std::vector<std::string> unrecognised;  ///< stray words, in order
};

/// Reads `args` left to right, calling `handler` for each option read.
ScanResult scan_options(const std::vector<std::string>& args, const std::vector<OptionSpec>& options,
                        const OptionHandler& handler);

/// "unrecognized arguments: a b" for the stray words.
std::string unrecognised_message(const std::vector<std::string>& words);

/// What main does with a command line that doesn't ask for a run: prints
/// `help_screen` on stdout (status 0), or `usage_line` and the error on
/// stderr (status 2). Returns nullopt when the command line asks for a run.
std::optional<int> report_command_line(CommandLineOutcome outcome, const std::string& program,
                                       const std::string& help_screen, const std::string& usage_line,
                                       const std::string& message);

/// The name the program was started under, without directories.
std::string program_name(std::string_view argv0, std::string_view fallback);

}  // namespace bitloom
