// Reading a command line's words against an option table, without touching
// any file: the short and long forms, values attached, after '=' or in the
// next word, abbreviated long names, -h ending the reading where it stands,
// and stray words collected.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/option_table.h"

namespace bitloom {

/// One option as the words give it, with its value, or nullopt when the
/// value was left out.
struct OptionWord {
  const OptionSpec* option;
  std::optional<std::string> value;
};

/// Where the reading of the words stopped.
enum class WordsEnd { all_read, help, error };

/// What the words say, in their order: the options read before any stop,
/// then how the reading ended, then the stray words.
struct ParsedWords {
  std::vector<OptionWord> options;
  WordsEnd end = WordsEnd::all_read;
  std::string error;               ///< the argument error, when `end` is error
  std::vector<std::string> stray;  ///< words that are no option nor value, in order
  /// How many of the last stray words came after "--": operands, even one
  /// that begins with '-'.
  std::size_t stray_after_end = 0;
};

/// Reads `args` (without the program name) left to right.
ParsedWords parse_words(const std::vector<std::string>& args, const OptionTable& table);

}  // namespace bitloom
