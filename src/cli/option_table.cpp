#include "cli/option_table.h"

namespace bitloom {
namespace {

// Help texts start in this column; an option whose forms reach past it has
// its text on the next line.
constexpr std::size_t help_column = 24;
constexpr std::size_t max_help_width = 80;

// " [CONFIG]", or nothing for a flag. Strings are built by appending: GCC 12
// warns falsely (-Wrestrict) on some chains of operator+ at -O3.
std::string value_form(const OptionSpec& option) {
  std::string form;
  if (!is_flag(option)) form.append(" [").append(option.value_name).append("]");
  return form;
}

std::string forms(const OptionSpec& option) {
  const std::string value = value_form(option);
  std::string text = "-";
  text.push_back(option.letter);
  return text.append(value).append(", --").append(option.name).append(value);
}

}  // namespace

const OptionSpec& option_for(const OptionTable& table, char letter) {
  for (const OptionSpec& option : table.options) {
    if (option.letter == letter) return option;
  }
  return help_option;  // not reached: the tables are the programs' own
}

std::string option_label(const OptionSpec& option) {
  std::string label = "-";
  label.push_back(option.letter);
  return label.append("/--").append(option.name);
}

std::string usage_line(const OptionTable& table, std::string_view program) {
  std::string line = "usage: " + std::string(program);
  for (const OptionSpec& option : table.options) {
    line.append(" [-").push_back(option.letter);
    line.append(value_form(option)).append("]");
  }
  if (!table.operands.empty()) line.append(" ").append(table.operands);
  return line;
}

std::string help_screen(const OptionTable& table, std::string_view program) {
  std::string screen = usage_line(table, program);
  screen.append("\n\n").append(table.description).append("\n\noptions:\n");
  for (const OptionSpec& option : table.options) {
    std::string entry = "  ";
    entry.append(forms(option));
    if (entry.size() + 2 <= help_column) {
      entry.append(help_column - entry.size(), ' ');
    } else {
      entry.append("\n").append(help_column, ' ');
    }
    for (const char c : option.help) {
      entry.push_back(c);
      if (c == '\n') entry.append(help_column, ' ');
    }
    // The default goes on a line of its own when the help's last line has
    // no room for it: a help screen keeps within a terminal of 80 columns.
    if (!option.default_text.empty()) {
      std::string note = "(default: ";
      note.append(option.default_text).append(")");
      const std::size_t last_line = entry.size() - (entry.rfind('\n') + 1);
      if (last_line + 1 + note.size() <= max_help_width) {
        entry.append(" ");
      } else {
        entry.append("\n").append(help_column, ' ');
      }
      entry.append(note);
    }
    screen.append(entry).append("\n");
  }
  if (!table.epilog.empty()) screen.append("\n").append(table.epilog);
  return screen;
}

}  // namespace bitloom
