/*
 * Reads a program's arguments left to right and turns the ends that need no run into exit
 * statuses. scan_options hands an option to the caller's handler as soon as it is read, gathers
 * the words it can't place, and stops at help or the first error, so earlier handler calls have
 * already taken effect by then. The lookups by letter and by long name both put the built-in help
 * option ahead of the caller's list. report_command_line can then print what a stop calls for and
 * pick the status, while a plain run passes through it.
 */
#include "cli/option_scanner.h"

#include <cstdio>

namespace bitloom {
namespace {

constexpr OptionSpec help_option{'h', "help"};

bool is_help(const OptionSpec* option) { return option != nullptr && option->letter == 'h'; }

// The result points into `options` or at the static help entry, so the vector must outlive it
// unchanged. The help letter is tested first, so an entry in the list can't take it over.
const OptionSpec* by_letter(const std::vector<OptionSpec>& options, char letter) {
  if (letter == help_option.letter) return &help_option;
  for (const OptionSpec& o : options) {
    if (o.letter == letter) return &o;
  }
  return nullptr;
}

// An exact name wins; otherwise a prefix must name one option only.
const OptionSpec* by_long_name(const std::vector<OptionSpec>& options, std::string_view name,
                               bool* ambiguous) {
  // Help competes with the others for abbreviations: beside an option named "header", "--he" fits
  // both and is ambiguous.
  std::vector<const OptionSpec*> all{&help_option};
  for (const OptionSpec& o : options) all.push_back(&o);
  const OptionSpec* found = nullptr;
  *ambiguous = false;
  for (const OptionSpec* o : all) {
    if (o->name == name) return o;
    if (!name.empty() && o->name.substr(0, name.size()) == name) {
      *ambiguous = *ambiguous || found != nullptr;
      found = o;
    }
  }
  // Null stands for no match as well as for several, so the caller has to read `ambiguous` to tell
  // them apart.
  return *ambiguous ? nullptr : found;
}

bool is_negative_number(std::string_view arg) {
  // "-5" and "-.5" and "-1.5" are values, not options.
  if (arg.size() < 2 || arg[0] != '-') return false;
  const std::string_view rest = arg.substr(1);
  const std::size_t dot = rest.find('.');
  const auto all_digits = [](std::string_view s) {
    return s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dot == std::string_view::npos) return all_digits(rest);
  // For "-1.5" the dot is at 1 in "1.5", leaving "1" and "5". Nothing before the dot passes too,
  // as in "-.5", but "-5." fails because a digit must follow.
  return all_digits(rest.substr(0, dot)) && dot + 1 < rest.size() && all_digits(rest.substr(dot + 1));
}

// A lone "-", a negative number and a text with a blank are values.
bool looks_like_option(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' && !is_negative_number(arg) &&
         arg.find_first_of(" \t") == std::string_view::npos;
}

ScanResult outcome(CommandLineOutcome kind, std::string message = "") {
  ScanResult result;
  result.outcome = kind;
  result.message = std::move(message);
  return result;
}

ScanResult help_value_error(const std::string& value) {
  return outcome(CommandLineOutcome::error, "argument -h/--help: ignored explicit argument '" + value + "'");
}

}  // namespace

ScanResult scan_options(const std::vector<std::string>& args, const std::vector<OptionSpec>& options,
                        const OptionHandler& handler) {
  ScanResult result;
  std::string err;
  const auto next_value = [&](std::size_t* i) -> std::optional<std::string> {
    // Moves the caller's index onto the word it takes, so the loop doesn't read that word again.
    // After "-c", the word "-5" is taken, while "--" or "-x" is left for the loop and the value
    // stays unset.
    if (*i + 1 < args.size() && !looks_like_option(args[*i + 1])) return args[++*i];
    return std::nullopt;
  };

  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || !looks_like_option(arg)) {
      result.unrecognised.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }

    const OptionSpec* option = nullptr;
    std::optional<std::string> value;
    if (arg.compare(0, 2, "--") == 0) {
      const std::size_t equals = arg.find('=');
      const std::string_view name =
          std::string_view(arg).substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      bool ambiguous = false;
      option = by_long_name(options, name, &ambiguous);
      if (ambiguous) return outcome(CommandLineOutcome::error, "ambiguous option: " + arg);
      if (option == nullptr) {
        result.unrecognised.push_back(arg);
        continue;
      }
      if (equals != std::string::npos) value = arg.substr(equals + 1);
      if (is_help(option)) return value ? help_value_error(*value) : outcome(CommandLineOutcome::help);
    } else {
      option = by_letter(options, arg[1]);
      if (option == nullptr) {
        result.unrecognised.push_back(arg);
        continue;
      }
      std::string rest = arg.substr(2);
      if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
      if (is_help(option)) {
        // "-hc" is -h then -c, and -h ends the reading before -c is looked at.
        if (rest.empty() || by_letter(options, rest[0]) != nullptr) return outcome(CommandLineOutcome::help);
        return help_value_error(rest);
      }
      // Tested on the whole word, not on `rest`: "-c=" has an empty value, which differs from
      // none, and so doesn't take the next word.
      if (arg.size() > 2) value = rest;
    }
    if (!value) value = next_value(&i);
    if (!handler(*option, value, &err)) return outcome(CommandLineOutcome::error, err);
  }
  return result;
}

std::string unrecognised_message(const std::vector<std::string>& words) {
  std::string message = "unrecognized arguments:";
  for (const std::string& word : words) message += " " + word;
  return message;
}

std::optional<int> report_command_line(CommandLineOutcome outcome, const std::string& program,
                                       const std::string& help_screen, const std::string& usage_line,
                                       const std::string& message) {
  switch (outcome) {
    case CommandLineOutcome::help:
      std::fputs(help_screen.c_str(), stdout);
      // The text may still sit in the buffer after fputs, so a write that fails only at the flush
      // gives status 1.
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineOutcome::error:
      std::fprintf(stderr, "%s\n%s: error: %s\n", usage_line.c_str(), program.c_str(), message.c_str());
      return 2;
    case CommandLineOutcome::run:
      break;
  }
  return std::nullopt;
}

std::string program_name(std::string_view argv0, std::string_view fallback) {
  const std::size_t slash = argv0.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
  return std::string(name.empty() ? fallback : name);
}

}  // namespace bitloom
