#include "config/pack_lint.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/lint.h"
#include "config/names.h"
#include "core/text_util.h"

namespace bitloom {
namespace {

bool is_word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The most keys a warning names; the rest are counted.
constexpr std::size_t max_named_keys = 4;

// "'a'", "'a' and 'b'", "'a', 'b' and 'c'"; past the names given, the rest
// of `all` are counted: "'a', 'b', 'c', 'd' and 3 more".
std::string quoted_names(const std::vector<std::string_view>& names, std::size_t all) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == all;
    out += (i == 0 ? "" : last ? " and " : ", ") + quote(names[i]);
  }
  if (names.size() < all) out += " and " + std::to_string(all - names.size()) + " more";
  return out;
}

}  // namespace

void warn_about_pack_value(const Config& config, const ConfigEntry& pack, std::string_view value,
                           const PackMode& mode, Diagnostics* diagnostics) {
  const std::string_view raw = raw_value(pack);
  const std::size_t value_column = column_in(config.text.view(), raw.data());
  // A remark can't follow a value, so "bank0 ; bank1 later" selects both,
  // and so does "bank0#bank1".
  const std::size_t remark = value.find_first_of(";#");
  if (remark != std::string_view::npos) {
    add_warning(diagnostics, WarningKind::pack_remark, pack.line, value_column,
                "pack value " + quote(value) + " holds '" + std::string(1, value[remark]) +
                    "', which starts no remark after a value: the whole text counts and selects " +
                    bank_words(mode) + "; put a remark on a line of its own");
  }
  // The banks are found by a plain substring test, so "bnak1" selects
  // nothing and nobody is told: a word one slip from a bank word is.
  const std::string words[] = {pack_word(bank_sections[0]), pack_word(bank_sections[1])};
  for (std::size_t at = 0; at < value.size();) {
    if (!is_word_byte(value[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < value.size() && is_word_byte(value[end])) ++end;
    const std::string_view word = value.substr(at, end - at);
    at = end;
    if (word == words[0] || word == words[1]) continue;
    // A slip of case alone is the likelier one: BANK0 is bank0's, though
    // one typo from bank1 as well.
    std::string slips;
    for (const std::string& bank : words) {
      if (to_lower(word) == bank) slips = bank;
    }
    const bool case_only = !slips.empty();
    for (std::size_t b = 0; b < 2 && !case_only; ++b) {
      if (near_miss(word, words[b], true)) slips += (slips.empty() ? "" : " and ") + words[b];
    }
    if (!slips.empty()) {
      if (!shows_warning(diagnostics, WarningKind::pack_word)) {
        count_warning(diagnostics, WarningKind::pack_word);
      } else {
        // Where the file writes the word, when the value is the key's own
        // text; else where the value begins.
        const std::size_t column =
            raw == value ? value_column + static_cast<std::size_t>(word.data() - value.data()) : value_column;
        add_warning(diagnostics, WarningKind::pack_word, pack.line, column,
                    "pack word " + quote(word) + " " + slip_words(word, slips, true) + " " + slips +
                        (case_only ? ", and case matters" : "") + "; pack selects " + bank_words(mode));
      }
    }
  }
}

void warn_about_banks_without_digits(const Config& config, const BankData& bank_data,
                                     Diagnostics* diagnostics) {
  for (const auto& [bank, digits] : bank_data) {
    const ConfigSection* section = find_section(config, bank);
    if (section == nullptr || section->entries.empty()) continue;
    bool any = false;
    for (const DigitList& digit : digits) any = any || !digit.key.empty();
    if (any) continue;
    std::vector<std::string_view> keys;
    for (const ConfigEntry& entry : section->entries) {
      if (keys.size() == max_named_keys) break;
      keys.push_back(key_name(entry));
    }
    const std::size_t all = section->entries.size();
    add_warning(diagnostics, WarningKind::lost_data, section->line, 1,
                section_label(bank) + " is selected but has no digit key, so it packs blank: " +
                    (all == 1 ? "its key " : "its keys ") + quoted_names(keys, all) +
                    (all == 1 ? " is" : " are") + " never read; digits are " + digit_key(0) + " to " +
                    digit_key(digits_per_bank - 1));
  }
}

}  // namespace bitloom
