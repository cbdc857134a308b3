/*
 * Recognises text files by their content: a "[Main]" line, the remark bitloom-unpack writes first,
 * or the byte pattern of UTF-16. The "[Main]" search asks utf16_kind first, and reduces UTF-16
 * text to its non-NUL bytes before it looks at the lines.
 */
#include "config/data_file_mark.h"

#include <string>

#include "text_util.h"

namespace bitloom {

namespace {

bool holds_main_line_in_bytes(std::string_view text) {
  constexpr std::string_view header = "[Main]";
  while (!text.empty()) {
    std::size_t next = 0;
    // The whole trimmed line must match, case included: "[main]" or "[Main] x" doesn't count.
    if (trim_blanks(text.substr(0, line_length(text, &next))) == header) return true;
    text.remove_prefix(next);
  }
  return false;
}

}  // namespace

bool holds_main_line(std::string_view text) {
  if (utf16_kind(text) == nullptr) return holds_main_line_in_bytes(text);
  // A data file saved as UTF-16 is still one: look at its ASCII letters.
  std::string letters;
  // Dropping the NULs serves both byte orders alike. The two mark bytes must go first, or a header
  // on the first line would not match.
  for (const char c : text.substr(text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ? 2 : 0)) {
    if (c != '\0') letters += c;
  }
  return holds_main_line_in_bytes(letters);
}

bool written_by_unpack(std::string_view text) {
  std::size_t next = 0;
  const std::string_view first = text.substr(0, line_length(text, &next));
  return first.starts_with("# Unpacked from ") && first.find(" by bitloom-unpack") != std::string_view::npos;
}

const char* utf16_kind(std::string_view text) {
  if (text.substr(0, 2) == "\xFF\xFE") return "little-endian, with a byte-order mark";
  if (text.substr(0, 2) == "\xFE\xFF") return "big-endian, with a byte-order mark";
  const std::string_view head = text.substr(0, 64);
  // With no byte to contradict them, both flags below would stay true for empty text, and one
  // letter alone would pass as little-endian.
  if (head.size() < 2) return nullptr;
  bool nul_at_odd = true;   // every odd offset, none of the even ones
  bool nul_at_even = true;  // the reverse
  for (std::size_t i = 0; i < head.size(); ++i) {
    // For "[", NUL, "M", NUL the NULs fall on offsets 1 and 3, so only nul_at_odd survives.
    const bool nul = head[i] == '\0';
    const bool odd = i % 2 == 1;
    nul_at_odd = nul_at_odd && nul == odd;
    nul_at_even = nul_at_even && nul != odd;
  }
  if (nul_at_odd) return "little-endian, no byte-order mark";
  if (nul_at_even) return "big-endian, no byte-order mark";
  return nullptr;
}

}  // namespace bitloom
