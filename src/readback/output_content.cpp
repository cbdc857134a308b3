#include "readback/output_content.h"

#include <cstdint>

#include "readback/file_kind.h"

namespace bitloom {
namespace {

// True for a byte that no text holds, in UTF-8 or any 8-bit encoding: a NUL
// or a control character other than the four that text uses.
bool never_in_text(std::uint8_t byte) {
  if (byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f') return false;
  return byte < 0x20 || byte == 0x7F;
}

// What `units` shows when read as UTF-16 in one byte order.
struct Utf16Reading {
  bool clean = true;        ///< no code unit is a NUL or a control character text never holds
  std::size_t units = 0;    ///< whole code units read
  std::size_t ascii = 0;    ///< those below 0x80: letters, digits, blanks, line breaks
  bool line_break = false;  ///< a line feed or carriage return among them
  bool first_ascii = false;
};

Utf16Reading read_as_utf16(std::string_view units, bool little_endian) {
  Utf16Reading reading;
  for (std::size_t at = 0; at + 1 < units.size(); at += 2) {
    const auto low = static_cast<std::uint8_t>(units[little_endian ? at : at + 1]);
    const auto high = static_cast<std::uint8_t>(units[little_endian ? at + 1 : at]);
    ++reading.units;
    if (high != 0) continue;
    if (never_in_text(low)) {
      reading.clean = false;
      return reading;
    }
    ++reading.ascii;
    if (at == 0) reading.first_ascii = true;
    if (low == '\n' || low == '\r') reading.line_break = true;
  }
  return reading;
}

// True when `head` is text in UTF-16. With a byte-order mark, what follows
// must read as text in that order and show it: an ASCII character first,
// or a line break further on (an image that begins 0xFF 0xFE does neither).
// Without one, ASCII in UTF-16 puts its NULs always on the same side, and
// they stand in much of the head (a third of its code units, and at least
// four), not only in its first line, which may be in a script beyond Latin.
bool utf16_text(std::string_view head) {
  const bool little_mark = head.starts_with("\xFF\xFE");
  if (little_mark || head.starts_with("\xFE\xFF")) {
    const Utf16Reading reading = read_as_utf16(head.substr(2), little_mark);
    return reading.clean && (reading.first_ascii || reading.line_break);
  }
  bool nul_at_even = false;
  bool nul_at_odd = false;
  for (std::size_t at = 0; at < head.size(); ++at) {
    if (head[at] == '\0') (at % 2 == 0 ? nul_at_even : nul_at_odd) = true;
  }
  if (nul_at_even == nul_at_odd) return false;  // no NUL, or NULs on both sides
  const Utf16Reading reading = read_as_utf16(head, nul_at_odd);
  return reading.clean && reading.ascii >= 4 && 3 * reading.ascii >= reading.units;
}

bool holds_byte_never_in_text(std::string_view head) {
  for (const char c : head) {
    if (never_in_text(static_cast<std::uint8_t>(c))) return true;
  }
  return false;
}

}  // namespace

OutputContent output_content(std::string_view head) {
  if (head.empty()) return OutputContent::empty;
  // 0xFF is never a byte of UTF-8, and an image and a chip's dump begin with
  // it; so does UTF-16's little-endian mark. A dump whose lead byte has one
  // bad bit is still one, by the second bank's lead.
  if ((static_cast<std::uint8_t>(head[0]) == 0xFF && !utf16_text(head)) || looks_like_image(head)) {
    return OutputContent::image;
  }
  if (holds_byte_never_in_text(head) && !utf16_text(head)) return OutputContent::binary;
  // What is left is text; a data file is named for what it is.
  return file_kind(head) == FileKind::lpc_data ? OutputContent::lpc_data : OutputContent::text;
}

}  // namespace bitloom
