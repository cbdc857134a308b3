#include "config/lpc_config.h"

#include <algorithm>
#include <array>

#include "config/interpolate.h"
#include "text_util.h"

namespace bitloom {
namespace {

bool is_blank_or_break(char c) { return is_blank(c) || c == '\n'; }

// Digit values by byte; 99 for anything that is no digit in any base.
constexpr std::array<std::uint8_t, 256> digit_values = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(99);
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
  return table;
}();

// Reads one integer of any length. Only its low byte is kept, and its size
// only as far as telling whether it fits in -128..255.
bool parse_item(std::string_view item, std::uint8_t* low_byte, bool* wide) {
  bool negative = false;
  if (!item.empty() && (item.front() == '+' || item.front() == '-')) {
    negative = item.front() == '-';
    item.remove_prefix(1);
  }
  if (item.empty()) return false;
  unsigned base = 10;
  if (item.size() >= 2 && item[0] == '0') {
    switch (item[1]) {
      case 'x':
      case 'X':
        base = 16;
        break;
      case 'o':
      case 'O':
        base = 8;
        break;
      case 'b':
      case 'B':
        base = 2;
        break;
      default:
        break;
    }
    if (base != 10) {
      item.remove_prefix(2);
      if (item.empty()) return false;
    } else if (item.find_first_not_of('0') != std::string_view::npos) {
      return false;  // "010" is refused rather than guessed as octal or ten
    }
  }
  // Unsigned arithmetic wraps modulo 2^32, a multiple of 256, so the low
  // byte stays exact however long the number is.
  unsigned low = 0;
  unsigned magnitude = 0;  // only "above 255" matters, so it stops growing
  for (char c : item) {
    const unsigned d = digit_values[static_cast<unsigned char>(c)];
    if (d >= base) return false;
    low = low * base + d;
    if (magnitude <= 1000) magnitude = magnitude * base + d;
  }
  low &= 0xFF;
  *low_byte = static_cast<std::uint8_t>(negative ? (0x100 - low) & 0xFF : low);
  *wide = negative ? magnitude > 128 : magnitude > 255;
  return true;
}

bool is_paren(char c) { return c == '(' || c == ')'; }

void add_item(DigitList& list, std::size_t keep, std::uint8_t low, bool wide, std::string_view item) {
  if (list.count < keep) {
    list.bytes.push_back(low);
    if (wide && list.wide_items++ == 0) {
      list.first_wide = list.count;
      list.first_wide_text = std::string(item.substr(0, 40));
    }
  }
  ++list.count;
}

// The shape nearly every item has: "0xNN" or a decimal of up to three
// digits, between blanks, ending in a comma, with a value of at most 255.
// Reads it in one pass and returns true with `next` past the comma; for
// anything else returns false and the careful path decides.
// Pays: bench/gen_lpc.py's 100 MB file takes 0.14 s of CPU with it, 0.23 s without.
bool quick_item(const char* p, const char* end, const char** next, std::uint8_t* value) {
  while (p != end && is_blank(*p)) ++p;
  if (end - p < 2) return false;
  unsigned v = 0;
  const char* digits = p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    digits = p += 2;
    for (unsigned d; p != end && (d = digit_values[static_cast<unsigned char>(*p)]) < 16; ++p) v = v * 16 + d;
    if (p == digits || p - digits > 2) return false;
  } else {
    for (; p != end && *p >= '0' && *p <= '9'; ++p) v = v * 10 + static_cast<unsigned>(*p - '0');
    if (p == digits || p - digits > 3 || v > 255 || (digits[0] == '0' && p - digits > 1)) return false;
  }
  while (p != end && is_blank(*p)) ++p;
  if (p == end || *p != ',') return false;
  *next = p + 1;
  *value = static_cast<std::uint8_t>(v);
  return true;
}

// One item, the text between two commas (or the ends). `last` says whether
// it is the final one, which may be empty after a trailing comma.
void take_item(DigitListReader& r, std::string_view segment, bool last) {
  std::size_t begin = 0;
  std::size_t end = segment.size();
  while (begin < end && is_blank_or_break(segment[begin])) ++begin;
  while (end > begin && is_blank_or_break(segment[end - 1])) --end;
  const std::string_view item = segment.substr(begin, end - begin);
  const auto refuse = [&](std::size_t pos, std::string reason) {
    r.failed = true;
    r.error.reason = std::move(reason);
    r.error.value_line =
        r.lines + static_cast<std::size_t>(
                      std::count(segment.begin(), segment.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
  };
  if (item.empty()) {
    // Empty text is the empty list, and one comma may follow the last item.
    if (!last) refuse(segment.size(), "a number is missing before ','");
    return;
  }
  std::uint8_t low = 0;
  bool wide = false;
  if (!parse_item(item, &low, &wide)) {
    // "1 2" is most likely two items with the comma forgotten: say so.
    const std::size_t gap = item.find_first_of(" \t\n");
    const bool two_items = gap != std::string_view::npos && parse_item(item.substr(0, gap), &low, &wide);
    refuse(begin, quote(item) + " is not a number" + (two_items ? " (items are separated by commas)" : ""));
    return;
  }
  add_item(*r.list, r.keep, low, wide, item);
}

std::string entry_label(const std::string& bank, const ConfigEntry& entry, std::size_t line,
                        bool from_default) {
  return bank + " " + std::string(key_name(entry)) + " (line " + std::to_string(line) +
         (from_default ? " in [DEFAULT]" : "") + "): ";
}

}  // namespace

bool is_lpc_section(std::string_view name) {
  return name == default_section || name == "Main" || name == "Bank0" || name == "Bank1";
}

bool select_pack_mode(const Config& config, PackMode* mode, ConfigError* err) {
  const ConfigSection* main = find_section(config, "Main");
  const ConfigEntry* pack = main == nullptr ? nullptr : find_entry(config, *main, "pack");
  if (pack == nullptr) {
    *err = ConfigError{"pack option is not defined", ""};
    return false;
  }
  std::string value;
  std::string reason;
  if (!substitute(
          config, *main, *pack, [&](std::string_view piece) { value += piece; }, &reason)) {
    *err = ConfigError{
        "Main " + std::string(key_name(*pack)) + " (line " + std::to_string(pack->line) + "): " + reason, ""};
    return false;
  }
  const std::optional<PackMode> selected = pack_mode_for(value);
  if (!selected) {
    *err = ConfigError{"pack value is wrong", ""};
    return false;
  }
  *mode = *selected;
  return true;
}

bool read_digits(const Config& config, const PackMode& mode, BankData* bank_data, ConfigError* err) {
  for (const std::string& bank : mode.banks) {
    BankDigits& digits = (*bank_data)[bank];
    const ConfigSection* section = find_section(config, bank);
    if (section == nullptr) continue;
    for (std::size_t d = 0; d < digits.size(); ++d) {
      const ConfigEntry* entry = find_entry(config, *section, "digit" + std::to_string(d + 1));
      if (entry == nullptr) continue;
      const bool from_default = find_own_entry(*section, key_name(*entry)) == nullptr;

      // The substituted text goes straight into the reader, never stored.
      DigitListReader reader = start_digit_list(&digits[d], mode.bank_len);
      std::string reason;
      if (!substitute(
              config, *section, *entry, [&](std::string_view piece) { feed_digit_list(reader, piece); },
              &reason)) {
        *err = ConfigError{entry_label(bank, *entry, entry->line, from_default) + reason, ""};
        return false;
      }
      if (!finish_digit_list(reader)) {
        // Without a '%' the text is the value as it stands, and a fault can
        // be traced to its own line; after substitution only the key line is sure.
        const bool plain = raw_value(*entry).find('%') == std::string_view::npos;
        const std::size_t line = plain ? file_line(*entry, reader.error.value_line) : entry->line;
        *err = ConfigError{entry_label(bank, *entry, line, from_default) + reader.error.reason, ""};
        return false;
      }
    }
  }
  return true;
}

BankBytes bank_bytes(const BankDigits& digits) {
  BankBytes bytes;
  for (std::size_t d = 0; d < digits.size(); ++d) bytes[d] = digits[d].bytes;
  return bytes;
}

DigitListReader start_digit_list(DigitList* list, std::size_t keep) {
  *list = DigitList{};
  DigitListReader reader;
  reader.list = list;
  reader.keep = keep;
  return reader;
}

void feed_digit_list(DigitListReader& r, std::string_view piece) {
  if (r.failed) return;
  if (r.at_start) {
    while (!piece.empty() && is_paren(piece.front())) piece.remove_prefix(1);
    if (piece.empty()) return;
    r.at_start = false;
  }
  // Line breaks between items arrive as pieces of their own: count them
  // rather than carry them, so the next item can take the quick path.
  if (!r.pending.empty() && r.pending.find_first_not_of(" \t\n") == std::string::npos) {
    r.lines += static_cast<std::size_t>(std::count(r.pending.begin(), r.pending.end(), '\n'));
    r.pending.clear();
  }
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (true) {
    std::uint8_t quick = 0;
    if (r.pending.empty() && quick_item(p, end, &p, &quick)) {
      add_item(*r.list, r.keep, quick, false, {});
      continue;
    }
    // Up to the next comma, counting line breaks on the way: one pass.
    const char* const segment = p;
    std::size_t breaks = 0;
    while (p != end && *p != ',') breaks += *p++ == '\n';
    if (p == end) {
      r.pending.append(segment, end);  // the item goes on in the next piece
      return;
    }
    std::string_view item(segment, static_cast<std::size_t>(p - segment));
    if (!r.pending.empty()) {
      r.pending += item;
      item = r.pending;
      breaks = static_cast<std::size_t>(std::count(item.begin(), item.end(), '\n'));
    }
    take_item(r, item, false);
    if (r.failed) return;
    r.lines += breaks;
    r.pending.clear();
    ++p;
  }
}

bool finish_digit_list(DigitListReader& r) {
  if (!r.failed) {
    // Parentheses at the end belong to the notation, not to the last item.
    std::string_view last = r.pending;
    while (!last.empty() && is_paren(last.back())) last.remove_suffix(1);
    take_item(r, last, true);
  }
  r.pending.clear();
  return !r.failed;
}

bool parse_digit_list(std::string_view text, DigitList* list, DigitListError* err, std::size_t keep) {
  DigitListReader reader = start_digit_list(list, keep);
  feed_digit_list(reader, text);
  if (finish_digit_list(reader)) return true;
  *err = reader.error;
  return false;
}

}  // namespace bitloom
