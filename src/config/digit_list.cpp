#include "config/digit_list.h"

#include <algorithm>

#include "config/names.h"
#include "config/number_item.h"
#include "config/pasted_shape.h"
#include "core/rom_layout.h"
#include "core/text_util.h"

namespace bitloom {
namespace {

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

// How many bare decimals a hint names; the rest are counted.
constexpr std::size_t max_named_decimals = 4;

// Notes an item of two decimal digits, which a list of hex bytes written
// without 0x would have meant as hex.
void note_bare_decimal(DigitListReader& r, std::string_view item) {
  if (r.bare_decimals++ < max_named_decimals) r.first_bare_decimals.emplace_back(item);
}

// The shape nearly every item has: "0xNN" or a decimal of up to three
// digits, between blanks, ending in a comma, with a value of at most 255.
// Reads it in one pass and returns true with `next` past the comma; for
// anything else returns false and the careful path decides.
// Pays: bench/gen_lpc.py's 100 MB file takes 0.14 s of CPU with it, 0.23 s without.
// After an item's number at `p`: blanks, then the comma. True with `next`
// past it and `value` set.
bool ends_item(const char* p, const char* end, unsigned v, const char** next, std::uint8_t* value) {
  while (p != end && is_blank(*p)) ++p;
  if (p == end || *p != ',') return false;
  *next = p + 1;
  *value = static_cast<std::uint8_t>(v);
  return true;
}

// A hex item costs nothing more; a decimal one of two digits is noted, for
// a list of hex bytes written without 0x (note_bare_decimal).
bool quick_item(DigitListReader& r, const char* p, const char* end, const char** next, std::uint8_t* value) {
  while (p != end && is_blank(*p)) ++p;
  if (end - p < 2) return false;
  unsigned v = 0;
  const char* digits = p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    digits = p += 2;
    for (unsigned d; p != end && (d = digit_values[static_cast<unsigned char>(*p)]) < 16; ++p) v = v * 16 + d;
    if (p == digits || p - digits > 2) return false;
    return ends_item(p, end, v, next, value);
  }
  for (; p != end && *p >= '0' && *p <= '9'; ++p) v = v * 10 + static_cast<unsigned>(*p - '0');
  if (p == digits || p - digits > 3 || v > 255 || (digits[0] == '0' && p - digits > 1)) return false;
  if (!ends_item(p, end, v, next, value)) return false;
  if (p - digits == 2) note_bare_decimal(r, std::string_view(digits, 2));
  return true;
}

bool is_decimal_pair(std::string_view item) {
  return item.size() == 2 && item[0] >= '1' && item[0] <= '9' && item[1] >= '0' && item[1] <= '9';
}

// "A5", "4D", "0F": a hex byte with a letter, written without 0x, as a
// dump writes it, in two digits. A lone letter is no sign of hex.
bool is_bare_hex(std::string_view item) {
  return item.size() == 2 && std::all_of(item.begin(), item.end(), is_hex_digit) &&
         std::any_of(item.begin(), item.end(), [](char c) { return c > '9'; });
}

// What the first hex byte written without 0x adds: the list's bare items
// that were read, as decimals, without a word: "18 would be read as 18,
// not 0x18, and so would 25 and 30".
std::string bare_decimal_words(const DigitListReader& r) {
  const std::vector<std::string>& named = r.first_bare_decimals;
  std::string words = named[0] + " would be read as " + named[0] + ", not 0x" + named[0];
  if (r.bare_decimals == 1) return words;
  words += ", and so would ";
  for (std::size_t i = 1; i < named.size(); ++i) {
    words += (i == 1 ? "" : i + 1 == r.bare_decimals ? " and " : ", ") + named[i];
  }
  if (named.size() < r.bare_decimals)
    words += " and " + std::to_string(r.bare_decimals - named.size()) + " more";
  return words;
}

// "[Bank1]" on a line of its own: a header, as its writer meant it.
bool is_header_shape(std::string_view line) {
  line = trim_blanks(line);
  return line.size() > 2 && line.front() == '[' && line.back() == ']' &&
         line.find_first_of("[]", 1) == line.size() - 1 &&
         std::any_of(line.begin(), line.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

// "0xA5; 0x4D; 0xCA": numbers that ';' parts, meant as commas. Returns the
// items as they must be written, or "" for an item of another shape.
std::string semicolon_items(std::string_view item) {
  std::string written;
  std::size_t parts = 0;
  for (std::size_t at = 0; at <= item.size();) {
    const std::size_t end = std::min(item.find(';', at), item.size());
    const std::string_view part = trim_blanks(item.substr(at, end - at));
    at = end + 1;
    std::uint8_t low = 0;
    bool wide = false;
    if (part.empty() && end == item.size() && parts > 0) break;  // one ';' may end the list
    if (!parse_item(part, &low, &wide)) return "";
    if (parts < 4) written += (parts > 0 ? ", " : "") + std::string(part);
    ++parts;
  }
  if (parts < 2) return "";
  return written + (parts > 4 ? ", ..." : "");
}

// What is wrong with an item that is no number, and how to mend it. `last`
// says whether it is the value's last item; `continued`, whether it stands
// on a line after the key's.
std::string item_message(const DigitListReader& r, std::string_view item, bool last, bool continued) {
  const std::string what = quote(item) + " is not a number";
  // Indented under a value, a header goes on with that value.
  if (continued && is_header_shape(item.substr(0, item.find('\n')))) {
    return what +
           ": its line is indented deeper than the key above, so it goes on with that key's value and starts "
           "no section; write the header with no indent";
  }
  if (last && item.back() == ';' && item.find_first_of("#;") == item.size() - 1) {
    // "(0x69, 0xFB);" as C ends a statement.
    std::string_view before = item.substr(0, item.size() - 1);
    while (!before.empty() && (is_blank(before.back()) || is_paren(before.back()))) before.remove_suffix(1);
    const std::string more = pasted_shape_hint(before);
    return what + ": remove the trailing ';'" + (more.empty() ? "" : ", and " + more);
  }
  if (const std::string hint = pasted_shape_hint(item); !hint.empty()) return what + ": " + hint;
  if (const std::string items = semicolon_items(item); !items.empty()) {
    return what + ": items are separated by commas, not ';'; write " + items;
  }
  const std::size_t remark = item.find_first_of("#;");
  if (remark != std::string_view::npos) {
    return what + ": a remark can't follow a value on its line, so '" + std::string(1, item[remark]) +
           "' and what follows are part of the value; put the remark on a line of its own";
  }
  if (item.front() == '(' && r.list->count == 0 && r.error_count == 0 && r.lines > 0) {
    return what +
           ": with nothing after the key's '=', the value begins with a line break and this '(' is part of "
           "the first item; put the '(' on the key line";
  }
  std::uint8_t low = 0;
  bool wide = false;
  const std::size_t gap = item.find_first_of(" \t\n");
  if (gap != std::string_view::npos && parse_item(item.substr(0, gap), &low, &wide)) {
    const std::string_view second = trim_blanks(item.substr(gap + 1));
    const std::size_t second_end = second.find_first_of(" \t\n");
    const std::string missing = what + ": a comma is missing between " + quote(item.substr(0, gap)) +
                                " and " + quote(trim_blanks(second.substr(0, second_end)));
    bool all_decimal = true;  // here it is: a dump with a hex letter got its own hint above
    const std::string dump = hex_dump_items(item, &all_decimal);
    return dump.empty() ? missing : missing + "; or, if they are hex bytes from a dump, write " + dump;
  }
  std::string_view digits = item;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  if (digits.size() > 1 && digits[0] == '0' &&
      digits.find_first_not_of("0123456789") == std::string_view::npos) {
    const std::string_view sign = item.substr(0, item.size() - digits.size());
    const std::string_view rest = digits.substr(digits.find_first_not_of('0') == std::string_view::npos
                                                    ? digits.size() - 1
                                                    : digits.find_first_not_of('0'));
    const std::string decimal = std::string(sign) + std::string(rest);
    if (rest.find_first_of("89") != std::string_view::npos) {
      return what + ": a decimal number can't begin with 0; write " + decimal;
    }
    return what + ": a decimal number can't begin with 0; write " + std::string(sign) + "0o" +
           std::string(rest) + " for octal or " + decimal + " for decimal";
  }
  if (is_bare_hex(item)) {
    return what + ": the list looks like hex bytes written without 0x; write 0x" + std::string(item);
  }
  return what + "; an item is a whole number such as 12, -3, 0x1F, 0o17 or 0b101";
}

// Notes where the pending item's text comes from, piece by piece.
void track_pending(DigitListReader& r, const char* begin, const char* end) {
  if (r.from == nullptr) return;  // a line break the expansion made
  while (begin != end && is_blank_or_break(*begin)) ++begin;
  if (begin == end) return;
  if (r.pending_at == nullptr) {
    r.pending_at = begin;
    r.pending_from = r.from;
  } else if (r.pending_closing || r.from != r.pending_from) {
    // In "(0xA5, %(stop)s)" the last ')' comes from another key than the
    // item before it; it is the notation's, unless more text follows it.
    const bool closing = std::all_of(begin, end, [](char c) { return c == ')' || is_blank_or_break(c); });
    if (closing) {
      r.pending_closing = true;  // also when more ')' come from a third key
    } else {
      r.pending_mixed = true;
    }
  }
}

void clear_pending(DigitListReader& r) {
  r.pending.clear();
  r.pending_at = nullptr;
  r.pending_from = nullptr;
  r.pending_mixed = false;
  r.pending_closing = false;
}

// One item, the text between two commas (or the ends). `last` says whether
// it is the final one, which may be empty after a trailing comma. `at` is
// where the segment begins in the piece, or null when it is the pending text.
void take_item(DigitListReader& r, std::string_view segment, bool last, const char* at) {
  std::size_t begin = 0;
  std::size_t end = segment.size();
  while (begin < end && is_blank_or_break(segment[begin])) ++begin;
  while (end > begin && is_blank_or_break(segment[end - 1])) --end;
  const std::string_view item = segment.substr(begin, end - begin);
  const auto refuse = [&](std::size_t pos, std::string reason, std::string message) {
    ValueFault error;
    error.reason = std::move(reason);
    error.message = std::move(message);
    if (at != nullptr) {
      error.at = at + pos;
      error.from = r.from;
    } else {
      error.at = r.pending_at;
      error.from = r.pending_mixed ? nullptr : r.pending_from;
    }
    if (r.error_count++ == 0) r.error = error;
    if (r.errors.size() < max_shown_errors) r.errors.push_back(std::move(error));
    r.failed = true;
  };
  if (item.empty()) {
    // Empty text is the empty list, and one comma may follow the last item.
    if (!last) {
      refuse(segment.size(), "a number is missing before ','",
             "a number is missing before ','; remove the extra comma or put the number in");
    }
    return;
  }
  std::uint8_t low = 0;
  bool wide = false;
  if (!parse_item(item, &low, &wide)) {
    // "1 2" is most likely two items with the comma forgotten: say so.
    const std::size_t gap = item.find_first_of(" \t\n");
    const bool two_items = gap != std::string_view::npos && parse_item(item.substr(0, gap), &low, &wide);
    const bool continued =
        r.lines + static_cast<std::size_t>(std::count(segment.begin(), segment.begin() + begin, '\n')) > 0;
    refuse(begin, quote(item) + " is not a number" + (two_items ? " (items are separated by commas)" : ""),
           item_message(r, item, last, continued));
    // Only a fault that is shown can carry the list's bare decimals.
    const bool shown = r.error_count == r.errors.size();
    if (r.first_bare_hex == std::numeric_limits<std::size_t>::max() && shown && is_bare_hex(item)) {
      r.first_bare_hex = r.errors.size() - 1;
    }
    return;
  }
  if (is_decimal_pair(item)) note_bare_decimal(r, item);
  add_item(*r.list, r.keep, low, wide, item);
}

}  // namespace

DigitListReader start_digit_list(DigitList* list, std::size_t keep) {
  *list = DigitList{};
  DigitListReader reader;
  reader.list = list;
  reader.keep = keep;
  return reader;
}

void feed_digit_list(DigitListReader& r, std::string_view piece) {
  // A fault doesn't end the reading: the items after it are read too, so
  // that every fault of the value can be reported in one run.
  if (r.at_start) {
    while (!piece.empty() && is_paren(piece.front())) piece.remove_prefix(1);
    if (piece.empty()) return;
    r.at_start = false;
  }
  // Line breaks between items arrive as pieces of their own: count them
  // rather than carry them, so the next item can take the quick path.
  if (!r.pending.empty() && r.pending.find_first_not_of(" \t\n") == std::string::npos) {
    r.lines += static_cast<std::size_t>(std::count(r.pending.begin(), r.pending.end(), '\n'));
    clear_pending(r);
  }
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (true) {
    std::uint8_t quick = 0;
    if (r.pending.empty() && quick_item(r, p, end, &p, &quick)) {
      // Past the digit's room an item is only counted: most items of a
      // large file, so the call is saved for those that are kept.
      if (r.list->count < r.keep) {
        add_item(*r.list, r.keep, quick, false, {});
      } else {
        ++r.list->count;
      }
      continue;
    }
    // Up to the next comma, counting line breaks on the way: one pass.
    const char* const segment = p;
    std::size_t breaks = 0;
    while (p != end && *p != ',') breaks += *p++ == '\n';
    track_pending(r, segment, p);
    if (p == end) {
      r.pending.append(segment, end);  // the item goes on in the next piece
      return;
    }
    std::string_view item(segment, static_cast<std::size_t>(p - segment));
    const char* at = segment;
    if (!r.pending.empty()) {
      r.pending += item;
      item = r.pending;
      breaks = static_cast<std::size_t>(std::count(item.begin(), item.end(), '\n'));
      at = nullptr;
    }
    // A ')' of another key that a comma follows is part of this item.
    if (r.pending_closing) r.pending_mixed = true;
    take_item(r, item, false, at);
    r.lines += breaks;
    clear_pending(r);
    ++p;
  }
}

bool finish_digit_list(DigitListReader& r) {
  // Parentheses at the end belong to the notation, not to the last item.
  std::string_view last = r.pending;
  while (!last.empty() && is_paren(last.back())) last.remove_suffix(1);
  take_item(r, last, true, nullptr);
  clear_pending(r);
  // Only now are all the list's bare decimals known: the first hex byte
  // refused for its missing 0x names them.
  if (r.first_bare_hex < r.errors.size() && r.bare_decimals > 0) {
    ValueFault& first = r.errors[r.first_bare_hex];
    first.message += ", and 0x before its other bare bytes too: " + bare_decimal_words(r);
    if (r.first_bare_hex == 0) r.error.message = first.message;
  }
  return r.error_count == 0;
}

bool parse_digit_list(std::string_view text, DigitList* list, ValueFault* err, std::size_t keep) {
  DigitListReader reader = start_digit_list(list, keep);
  feed_digit_list(reader, text);
  if (finish_digit_list(reader)) return true;
  *err = reader.error;
  return false;
}

// The image keeps the layout the ROM expects, but the user should know when
// a digit lost data on the way in: the warning names the key as the file
// spells it, where it stands.
void warn_about_lost_data(std::string_view bank, const DigitList& digit, std::size_t bank_len,
                          Diagnostics* diagnostics) {
  const std::string name = key_label(bank, digit.key);
  const auto warn = [&](const std::string& text) {
    add_warning(diagnostics, WarningKind::lost_data, digit.line, digit.column, text);
  };
  if (digit.count > bank_len) {
    warn(name + " has " + std::to_string(digit.count) + " bytes; only the first " + std::to_string(bank_len) +
         " fit");
  }
  if (digit.wide_items > 0) {
    warn(name + " byte " + std::to_string(digit.first_wide + 1) + " (" + quote(digit.first_wide_text) +
         ") is outside -128..255; only its low eight bits are packed" +
         (digit.wide_items > 1 ? " (" + std::to_string(digit.wide_items - 1) + " more like it)" : ""));
  }
  if (digit.bytes.size() == bank_len && ((digit.bytes.back() >> unstored_bit) & 1u) != 0) {
    warn(name + " byte " + std::to_string(bank_len) + " has bit " + std::to_string(unstored_bit) +
         " set, but the image has no room for that last bit");
  }
}

}  // namespace bitloom
