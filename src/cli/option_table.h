// The options of a program, in one table from which the parse, the usage
// line and the help screen are all made: adding an option is one edit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

/// One option: a flag, which takes no value (-h/--help, which every program
/// has, is one), or an option whose value may be left out.
struct OptionSpec {
  char letter;
  std::string_view name;
  std::string_view value_name;    ///< "CONFIG"; empty for a flag, which takes none
  std::string_view help;          ///< lines of the help text, '\n' between them
  std::string_view default_text;  ///< shown as "(default: ...)"; may be empty
};

struct OptionTable {
  std::string_view description;     ///< the line under the usage line
  std::vector<OptionSpec> options;  ///< in the order the help screen lists them
  std::string_view epilog;          ///< text after the options; may be empty
  std::string_view operands;        ///< "FILE1 [FILE2]" after the options in the usage line; may be empty
};

/// The help option, as each table lists it.
inline constexpr OptionSpec help_option{'h', "help", "", "show this help message and exit", ""};

/// True for an option that takes no value.
inline bool is_flag(const OptionSpec& option) { return option.value_name.empty(); }

/// True for -h/--help, which ends the reading of the words where it stands.
inline bool is_help(const OptionSpec& option) { return option.letter == help_option.letter; }

/// The option of `table` with this letter; every caller asks for one it has.
const OptionSpec& option_for(const OptionTable& table, char letter);

/// "-c/--config", as argument errors name an option.
std::string option_label(const OptionSpec& option);

/// "usage: <program> [-h] [-c [CONFIG]] ..."
std::string usage_line(const OptionTable& table, std::string_view program);

/// The whole help screen, ending in a line break.
std::string help_screen(const OptionTable& table, std::string_view program);

}  // namespace bitloom
