#include "config/pasted_shape.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "config/number_item.h"
#include "core/text_util.h"

namespace bitloom {
namespace {

// The length of the run of hex digits at the start of `text`.
std::size_t hex_run(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && is_hex_digit(text[n])) ++n;
  return n;
}

// Adds a listing's byte to the items a hint shows: the first four.
void show_byte(std::string_view pair, std::size_t* bytes, std::string* items) {
  if (*bytes < 4) *items += (*bytes > 0 ? ", 0x" : "0x") + std::string(pair);
  ++*bytes;
}

}  // namespace

// A hex dump: "A5 4D CA 18", pairs of hex digits with blanks between, on
// one line or, pasted as it was printed, over several. Returns its items
// as they must be written ("0xA5, 0x4D, 0xCA, 0x18"), or "" for an item of
// another shape; `all_decimal` says whether every pair also reads as a
// decimal number, as in "10 20". Only the first four pairs are shown, so
// only they are kept: a pasted dump can be as long as the file.
std::string hex_dump_items(std::string_view item, bool* all_decimal) {
  std::size_t pairs = 0;
  std::string written;
  *all_decimal = true;
  for (std::size_t at = 0; at < item.size();) {
    if (item.size() - at < 2 || !is_hex_digit(item[at]) || !is_hex_digit(item[at + 1]) ||
        (item.size() - at > 2 && !is_blank_or_break(item[at + 2]))) {
      return "";
    }
    const std::string_view pair = item.substr(at, 2);
    if (pairs < 4) written += (pairs > 0 ? ", 0x" : "0x") + std::string(pair);
    ++pairs;
    std::uint8_t low = 0;
    bool wide = false;
    *all_decimal = *all_decimal && parse_item(pair, &low, &wide);
    at += 2;
    while (at < item.size() && is_blank_or_break(item[at])) ++at;
  }
  if (pairs < 2) return "";
  return written + (pairs > 4 ? ", ..." : "");
}

std::string pasted_listing_hint(std::string_view line) {
  line = trim_blanks(line.substr(0, line.find('\n')));
  // Both begin with the offset in hex: "00000010: a54d ca18  .M.." (xxd),
  // "00000010  a5 4d ca 18  |.M..|" (hexdump -C).
  const std::size_t offset = hex_run(line);
  if (offset < 4) return "";
  std::string_view rest = line.substr(offset);
  const bool xxd = rest.starts_with(": ");
  if (!xxd && !(offset == 8 && rest.starts_with("  "))) return "";
  rest.remove_prefix(2);
  std::size_t bytes = 0;
  std::string items;
  // xxd groups two bytes and more, one blank apart; hexdump -C writes
  // pairs, one blank apart and two after the eighth. Two blanks (xxd) or a
  // '|' (hexdump -C) begin the text column.
  while (true) {
    const std::size_t group = hex_run(rest);
    if (group == 0 || group % 2 != 0 || (!xxd && group != 2)) return "";
    for (std::size_t i = 0; i < group; i += 2) show_byte(rest.substr(i, 2), &bytes, &items);
    rest.remove_prefix(group);
    if (rest.empty()) break;
    const std::size_t blanks = std::min(rest.find_first_not_of(' '), rest.size());
    rest.remove_prefix(blanks);
    if (rest.empty() || (xxd ? blanks > 1 : rest.front() == '|')) break;
    if (!xxd && blanks > 2) return "";
  }
  if (!xxd && (rest.empty() || rest.front() != '|')) return "";
  return std::string("this is a line of a listing that ") + (xxd ? "xxd" : "hexdump -C") +
         " prints: an offset, hex bytes and their text. The value takes the bytes alone, as items: " + items +
         (bytes > 4 ? ", ..." : "") + "; 'xxd -i FILE' writes a file's bytes so";
}

namespace {

// "$A5" or "0A5h" (or "0A5H") as an item of this notation: "0xA5"; "" for
// an item of another shape. The 0 that begins "0A5h", there so that an
// assembler reads a number, is dropped.
std::string assembler_hex(std::string_view item) {
  std::string_view digits;
  if (item.size() > 1 && item.front() == '$') {
    digits = item.substr(1);
  } else if (item.size() > 1 && (item.back() == 'h' || item.back() == 'H') && item[0] >= '0' &&
             item[0] <= '9') {
    digits = item.substr(0, item.size() - 1);
  } else {
    return "";
  }
  if (!std::all_of(digits.begin(), digits.end(), is_hex_digit)) return "";
  const std::size_t lead = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  return "0x" + std::string(digits.substr(lead));
}

// A non-breaking space in UTF-8, U+00A0 or its narrow form U+202F: what
// text copied from a PDF or a web page has where a blank belongs.
struct NoBreakSpace {
  std::string_view bytes;
  const char* name;
};
constexpr NoBreakSpace no_break_spaces[] = {
    {"\xC2\xA0", "'\\xC2\\xA0' is a non-breaking space (U+00A0)"},
    {"\xE2\x80\xAF", "'\\xE2\\x80\\xAF' is a narrow non-breaking space (U+202F)"},
};

}  // namespace

std::string no_break_space_hint(std::string_view text, std::string_view fix) {
  for (const NoBreakSpace& space : no_break_spaces) {
    if (text.find(space.bytes) != std::string_view::npos) {
      return std::string(space.name) + ", as text copied from a PDF or a web page has; " + std::string(fix);
    }
  }
  return "";
}

namespace {

// Characters that look like one the notation knows, as a word processor, a
// PDF or a web page puts them where that one was typed: each with its name
// and the fix.
struct LookAlike {
  std::string_view bytes;
  const char* name;
  const char* fix;
};
constexpr LookAlike look_alikes[] = {
    {"\xE2\x88\x92", "'\\xE2\\x88\\x92' is a minus sign (U+2212)", "type '-' in its place"},
    {"\xE2\x80\x93", "'\\xE2\\x80\\x93' is an en dash (U+2013)", "type '-' in its place"},
    {"\xE2\x80\x94", "'\\xE2\\x80\\x94' is an em dash (U+2014)", "type '-' in its place"},
    {"\xE2\x80\x8B", "'\\xE2\\x80\\x8B' is a zero-width space (U+200B)", "delete it"},
    {"\xEF\xBC\x8C", "'\\xEF\\xBC\\x8C' is a full-width comma (U+FF0C)", "type ',' in its place"},
};

// A byte 0xA0 that no UTF-8 lead byte comes before: a non-breaking space
// saved as Windows-1252 or Latin-1, where UTF-8 writes it as two bytes.
bool has_lone_no_break_byte(std::string_view text) {
  for (std::size_t at = text.find('\xA0'); at != std::string_view::npos; at = text.find('\xA0', at + 1)) {
    if (at == 0 || static_cast<unsigned char>(text[at - 1]) < 0x80) return true;
  }
  return false;
}

}  // namespace

std::string look_alike_hint(std::string_view text) {
  if (std::string space = no_break_space_hint(text); !space.empty()) return space;
  for (const LookAlike& look : look_alikes) {
    if (text.find(look.bytes) != std::string_view::npos) {
      return std::string(look.name) + ", as text copied from a word processor, a PDF or a web page has; " +
             look.fix;
    }
  }
  if (has_lone_no_break_byte(text)) {
    return "'\\xA0' is a non-breaking space saved as Windows-1252 (byte 0xA0), not as UTF-8; type a plain "
           "space in its place";
  }
  return "";
}

std::string_view trim_no_break_spaces(std::string_view text) {
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    text = trim_blanks(text);
    for (const NoBreakSpace& space : no_break_spaces) {
      if (text.starts_with(space.bytes)) {
        text.remove_prefix(space.bytes.size());
        trimmed = true;
      }
      if (text.ends_with(space.bytes)) {
        text.remove_suffix(space.bytes.size());
        trimmed = true;
      }
    }
  }
  return text;
}

// Items pasted from C source, a hex dump or a listing, the shapes people
// most often bring along: a hint that names the shape, or "" for an item
// of none.
std::string pasted_shape_hint(std::string_view item) {
  if (item.empty()) return "";
  if (std::string listing = pasted_listing_hint(item); !listing.empty()) return listing;
  if (std::string look = look_alike_hint(item); !look.empty()) return look;
  // Hex as assemblers write it: "$A5", "0A5h".
  if (std::string hex = assembler_hex(item); !hex.empty()) {
    return std::string(item.front() == '$' ? "'$'" : "a trailing 'h'") + " marks hex in assembler; write " +
           hex;
  }
  // "0x02 # see [Bank1]" ends in a bracket, but in a remark.
  const std::size_t remark = item.find_first_of("#;");
  const bool closes = item.back() == '}' || item.back() == ']';
  if (item.front() == '{' || item.front() == '[' || (remark == std::string_view::npos && closes)) {
    return "braces and brackets aren't list marks here; put the list in ( ) or in none";
  }
  // A C comment, unless it stands inside a remark ("# see http://...").
  if (std::min(item.find("/*"), item.find("//")) < remark) {
    return "C comments aren't remarks here; put the remark on a line of its own, after # or ;";
  }
  // "10 20" may be two decimals with the comma forgotten as well as a dump:
  // the caller names both readings.
  bool all_decimal = true;
  const std::string dump = hex_dump_items(item, &all_decimal);
  if (!dump.empty() && !all_decimal) return "hex bytes need 0x, and items need commas: write " + dump;
  // A C suffix: "0x1Fu", "200UL".
  const std::size_t suffix = item.find_last_not_of("uUlL") + 1;
  std::uint8_t low = 0;
  bool wide = false;
  if (suffix > 0 && suffix < item.size() && parse_item(item.substr(0, suffix), &low, &wide)) {
    return "remove the C suffix " + quote(item.substr(suffix)) + ": write " +
           std::string(item.substr(0, suffix));
  }
  return "";
}

}  // namespace bitloom
