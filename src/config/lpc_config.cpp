#include "config/lpc_config.h"

#include <algorithm>

#include "config/interpolate.h"
#include "text_util.h"

namespace bitloom {
namespace {

bool is_blank_or_break(char c) { return is_blank(c) || c == '\n'; }

std::string_view trim_items(std::string_view text) {
  while (!text.empty() && is_blank_or_break(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank_or_break(text.back())) text.remove_suffix(1);
  return text;
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Reads one integer of any length. Only its low byte is kept, and its size
// only as far as telling whether it fits in -128..255.
bool parse_item(std::string_view item, std::uint8_t* low_byte, bool* wide) {
  bool negative = false;
  if (!item.empty() && (item.front() == '+' || item.front() == '-')) {
    negative = item.front() == '-';
    item.remove_prefix(1);
  }
  if (item.empty()) return false;
  int base = 10;
  if (item.size() >= 2 && item[0] == '0') {
    switch (item[1]) {
      case 'x': case 'X': base = 16; break;
      case 'o': case 'O': base = 8; break;
      case 'b': case 'B': base = 2; break;
      default: break;
    }
    if (base != 10) {
      item.remove_prefix(2);
      if (item.empty()) return false;
    } else if (item.find_first_not_of('0') != std::string_view::npos) {
      return false;  // "010" is refused rather than guessed as octal or ten
    }
  }
  unsigned low = 0;
  unsigned magnitude = 0;  // saturates: only "above 255" matters
  for (char c : item) {
    const int d = digit_value(c);
    if (d >= base) return false;
    low = (low * base + d) & 0xFF;
    magnitude = std::min(magnitude * base + d, 1000u);
  }
  *low_byte = static_cast<std::uint8_t>(negative ? (0x100 - low) & 0xFF : low);
  *wide = negative ? magnitude > 128 : magnitude > 255;
  return true;
}

std::size_t lines_before(std::string_view text, std::size_t pos) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < pos; ++i) lines += text[i] == '\n';
  return lines;
}

std::string entry_label(const std::string& bank, const ConfigEntry& entry, std::size_t line,
                        bool from_default) {
  return bank + " " + entry.key + " (line " + std::to_string(line) +
         (from_default ? " in [DEFAULT]" : "") + "): ";
}

}  // namespace

bool select_pack_mode(const Config& config, PackMode* mode, ConfigError* err) {
  const ConfigSection* main = find_section(config, "Main");
  const ConfigEntry* pack = main == nullptr ? nullptr : find_entry(config, *main, "pack");
  if (pack == nullptr) {
    *err = ConfigError{"pack option is not defined", ""};
    return false;
  }
  std::string value;
  std::string reason;
  if (!substitute(config, *main, *pack, &value, &reason)) {
    *err = ConfigError{"Main " + pack->key + " (line " + std::to_string(pack->line) + "): " + reason, ""};
    return false;
  }
  const bool bank0 = value.find("bank0") != std::string::npos;
  const bool bank1 = value.find("bank1") != std::string::npos;
  if (bank0 && bank1) {
    *mode = PackMode{{"Bank0", "Bank1"}, 128};
  } else if (bank0) {
    *mode = PackMode{{"Bank0"}, 256};
  } else if (bank1) {
    *mode = PackMode{{"Bank1"}, 256};
  } else {
    *err = ConfigError{"pack value is wrong", ""};
    return false;
  }
  return true;
}

bool read_digits(const Config& config, const PackMode& mode, BankData* bank_data,
                 ConfigError* err) {
  for (const std::string& bank : mode.banks) {
    BankDigits& digits = (*bank_data)[bank];
    const ConfigSection* section = find_section(config, bank);
    if (section == nullptr) continue;
    for (std::size_t d = 0; d < digits.size(); ++d) {
      const ConfigEntry* entry = find_entry(config, *section, "digit" + std::to_string(d + 1));
      if (entry == nullptr) continue;
      const bool from_default = section->entries.count(to_lower(entry->key)) == 0;

      // Without a '%' the value is used as it stands, and a fault can be
      // traced to its own line; after substitution only the key line is sure.
      const bool plain = entry->value.find('%') == std::string::npos;
      std::string expanded;
      if (!plain) {
        std::string reason;
        if (!substitute(config, *section, *entry, &expanded, &reason)) {
          *err = ConfigError{entry_label(bank, *entry, entry->line, from_default) + reason, ""};
          return false;
        }
      }
      DigitListError fault;
      if (!parse_digit_list(plain ? std::string_view(entry->value) : expanded, &digits[d],
                            &fault, mode.bank_len)) {
        const std::size_t line = plain ? file_line(*entry, fault.value_line) : entry->line;
        *err = ConfigError{entry_label(bank, *entry, line, from_default) + fault.reason, ""};
        return false;
      }
    }
  }
  return true;
}

bool parse_digit_list(std::string_view text, DigitList* list, DigitListError* err,
                      std::size_t keep) {
  *list = DigitList{};
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == '(' || text[begin] == ')')) ++begin;
  while (end > begin && (text[end - 1] == '(' || text[end - 1] == ')')) --end;

  const auto refuse = [&](std::size_t pos, std::string reason) {
    err->reason = std::move(reason);
    err->value_line = lines_before(text, pos);
    return false;
  };

  std::size_t pos = begin;
  while (true) {
    const std::size_t comma = text.find(',', pos);
    const std::size_t stop = comma == std::string_view::npos || comma > end ? end : comma;
    const std::string_view raw = text.substr(pos, stop - pos);
    const std::string_view item = trim_items(raw);
    const std::size_t item_pos = pos + static_cast<std::size_t>(item.data() - raw.data());
    if (item.empty()) {
      // Empty text is the empty list, and one comma may follow the last item.
      if (stop == end) return true;
      return refuse(stop, "a number is missing before ','");
    }
    std::uint8_t low = 0;
    bool wide = false;
    if (!parse_item(item, &low, &wide)) {
      // "1 2" is most likely two items with the comma forgotten: say so.
      const std::size_t gap = item.find_first_of(" \t\n");
      const bool two_items = gap != std::string_view::npos && parse_item(item.substr(0, gap), &low, &wide);
      return refuse(item_pos, quote(item) + " is not a number" +
                                  (two_items ? " (items are separated by commas)" : ""));
    }
    if (list->count < keep) {
      list->bytes.push_back(low);
      if (wide && list->wide_items++ == 0) {
        list->first_wide = list->count;
        list->first_wide_text = std::string(item.substr(0, 40));
      }
    }
    ++list->count;
    if (stop == end) return true;
    pos = stop + 1;
  }
}

}  // namespace bitloom
