/*
 * Builds the names that messages and the data file share. The label functions go through one
 * helper, so escaping and cutting match; digit_key() and pack_word() also feed lpc_data_text(), so
 * changing them changes written files.
 */
#include "config/names.h"

#include "core/text_util.h"

namespace bitloom {

std::string digit_key(std::size_t d) { return std::string(digit_key_stem) + std::to_string(d + 1); }

namespace {

// `name` between `open` and `close`, escaped, and cut as quote() cuts.
std::string label(std::string_view open, std::string_view name, std::string_view close) {
  if (name.size() <= max_quoted)
    return std::string(open) + escape_control_bytes(name, false) + std::string(close);
  // Cut before escaping: the limit counts raw bytes, and no \xNN is split.
  return std::string(open) + escape_control_bytes(name.substr(0, max_quoted), false) + "..." +
         std::string(close) + cut_size(name.size());
}

}  // namespace

std::string section_label(std::string_view name) { return label("[", name, "]"); }

// Each part is cut separately, so a long section name can't crowd out the key.
std::string key_label(std::string_view section, std::string_view key) {
  return section_label(section) + " " + label("", key, "");
}

std::string reference_label(std::string_view name) { return label("%(", name, ")s"); }

std::string pack_word(std::string_view bank) { return to_lower(bank); }

std::string bank_words(const PackMode& mode) {
  std::string words;
  // No banks give an empty string.
  for (const std::string& bank : mode.banks) words += (words.empty() ? "" : " and ") + pack_word(bank);
  return words;
}

}  // namespace bitloom
