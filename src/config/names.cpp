#include "config/names.h"

#include "text_util.h"

namespace bitloom {

std::string digit_key(std::size_t d) { return std::string(digit_key_stem) + std::to_string(d + 1); }

std::string section_label(std::string_view name) { return "[" + escape_control_bytes(name, false) + "]"; }

std::string key_label(std::string_view section, std::string_view key) {
  return section_label(section) + " " + escape_control_bytes(key, false);
}

std::string reference_label(std::string_view name) { return "%(" + escape_control_bytes(name, false) + ")s"; }

std::string pack_word(std::string_view bank) { return to_lower(bank); }

std::string bank_words(const PackMode& mode) {
  std::string words;
  for (const std::string& bank : mode.banks) words += (words.empty() ? "" : " and ") + pack_word(bank);
  return words;
}

}  // namespace bitloom
