#include "cli/option_table.h"

namespace bitloom {
namespace {

// Help texts start in this column; an option whose forms reach past it has
// its text on the next line.
constexpr std::size_t help_column = 24;

std::string forms(const OptionSpec& option) {
  const std::string value = is_help(option) ? "" : " [" + std::string(option.value_name) + "]";
  return "-" + std::string(1, option.letter) + value + ", --" + std::string(option.name) + value;
}

}  // namespace

std::string option_label(const OptionSpec& option) {
  return "-" + std::string(1, option.letter) + "/--" + std::string(option.name);
}

std::string usage_line(const OptionTable& table, std::string_view program) {
  std::string line = "usage: " + std::string(program);
  for (const OptionSpec& option : table.options) {
    line += " [-" + std::string(1, option.letter);
    if (!is_help(option)) line += " [" + std::string(option.value_name) + "]";
    line += "]";
  }
  return line;
}

std::string help_screen(const OptionTable& table, std::string_view program) {
  std::string screen =
      usage_line(table, program) + "\n\n" + std::string(table.description) + "\n\noptions:\n";
  const std::string indent(help_column, ' ');
  for (const OptionSpec& option : table.options) {
    std::string entry = "  " + forms(option);
    entry += entry.size() + 2 <= help_column ? std::string(help_column - entry.size(), ' ') : "\n" + indent;
    for (const char c : option.help) entry += c == '\n' ? "\n" + indent : std::string(1, c);
    if (!option.default_text.empty()) entry += " (default: " + std::string(option.default_text) + ")";
    screen += entry + "\n";
  }
  if (!table.epilog.empty()) screen += "\n" + std::string(table.epilog);
  return screen;
}

}  // namespace bitloom
