#include "cli/parse_words.h"

#include <string_view>

namespace bitloom {
namespace {

const OptionSpec* by_letter(const OptionTable& table, char letter) {
  for (const OptionSpec& o : table.options) {
    if (o.letter == letter) return &o;
  }
  return nullptr;
}

// An exact name wins; otherwise a prefix must name one option only.
const OptionSpec* by_long_name(const OptionTable& table, std::string_view name, bool* ambiguous) {
  const OptionSpec* found = nullptr;
  *ambiguous = false;
  for (const OptionSpec& o : table.options) {
    if (o.name == name) return &o;
    if (!name.empty() && o.name.substr(0, name.size()) == name) {
      *ambiguous = *ambiguous || found != nullptr;
      found = &o;
    }
  }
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
  return all_digits(rest.substr(0, dot)) && dot + 1 < rest.size() && all_digits(rest.substr(dot + 1));
}

// Whether a word names one of the table's options in a form the parse
// accepts: "-c", "-cVALUE", "-c=VALUE", "--config", "--conf", "--config=VALUE".
// Such a word is that option whatever its value holds, blanks included. An
// ambiguous prefix names options too, so that it is reported as ambiguous.
bool names_option(const OptionTable& table, std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  if (arg[1] != '-') return by_letter(table, arg[1]) != nullptr;
  bool ambiguous = false;
  return by_long_name(table, arg.substr(2, arg.find('=') - 2), &ambiguous) != nullptr || ambiguous;
}

// For a word that names no option: whether it still reads as one, and so
// can't be the value of the option before it. A lone "-", a negative number
// and a text with a blank ("-my data.ini") are values.
bool looks_like_option(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' && !is_negative_number(arg) &&
         arg.find_first_of(" \t") == std::string_view::npos;
}

ParsedWords& stop(ParsedWords& words, WordsEnd end, std::string error = "") {
  words.end = end;
  words.error = std::move(error);
  return words;
}

ParsedWords& flag_value_error(ParsedWords& words, const OptionSpec& flag, const std::string& value) {
  return stop(words, WordsEnd::error,
              "argument " + option_label(flag) + ": ignored explicit argument '" + value + "'");
}

}  // namespace

ParsedWords parse_words(const std::vector<std::string>& args, const OptionTable& table) {
  ParsedWords words;
  const auto next_value = [&](std::size_t* i) -> std::optional<std::string> {
    if (*i + 1 < args.size() && !names_option(table, args[*i + 1]) && !looks_like_option(args[*i + 1]))
      return args[++*i];
    return std::nullopt;
  };

  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || (!names_option(table, arg) && !looks_like_option(arg))) {
      words.stray.push_back(arg);
      if (options_ended) ++words.stray_after_end;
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
      option = by_long_name(table, name, &ambiguous);
      if (ambiguous) return stop(words, WordsEnd::error, "ambiguous option: " + arg);
      if (option == nullptr) {
        words.stray.push_back(arg);
        continue;
      }
      if (equals != std::string::npos) value = arg.substr(equals + 1);
      if (is_flag(*option)) {
        if (value) return flag_value_error(words, *option, *value);
        if (is_help(*option)) return stop(words, WordsEnd::help);
        words.options.push_back({option, std::nullopt});
        continue;
      }
    } else {
      // Flags may stand together, and the last letter may take a value:
      // "-fo x" and "-fox" are -f then -o x.
      std::string_view letters = std::string_view(arg).substr(1);
      option = by_letter(table, letters[0]);
      if (option == nullptr) {
        words.stray.push_back(arg);
        continue;
      }
      while (is_flag(*option)) {
        letters.remove_prefix(1);
        if (!letters.empty() && letters[0] == '=') letters.remove_prefix(1);
        const OptionSpec* next = letters.empty() ? nullptr : by_letter(table, letters[0]);
        // "-hc" is -h then -c, and -h ends the reading before -c is looked at.
        if (!letters.empty() && next == nullptr)
          return flag_value_error(words, *option, std::string(letters));
        if (is_help(*option)) return stop(words, WordsEnd::help);
        words.options.push_back({option, std::nullopt});
        if (next == nullptr) break;
        option = next;
      }
      if (is_flag(*option)) continue;
      std::string rest(letters.substr(1));
      if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
      if (letters.size() > 1) value = rest;
    }
    if (!value) value = next_value(&i);
    words.options.push_back({option, std::move(value)});
  }
  return words;
}

}  // namespace bitloom
