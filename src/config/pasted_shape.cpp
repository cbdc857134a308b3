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
  if (std::string space = no_break_space_hint(item); !space.empty()) return space;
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
