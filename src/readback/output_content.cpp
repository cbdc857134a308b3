#include "readback/output_content.h"

#include <cstdint>

#include "config/ini_reader.h"  // max_config_size
#include "readback/file_kind.h"

namespace bitloom {
namespace {

// True for a byte that no text holds, in UTF-8 or any 8-bit encoding: a NUL
// or a control character other than the four that text uses.
bool never_in_text(std::uint8_t byte) {
  if (byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f') return false;
  return byte < 0x20 || byte == 0x7F;
}

// What a head shows when read as UTF-16 in one byte order.
struct Utf16Reading {
  /// No code unit is one that text never holds: a NUL or a control
  /// character, a surrogate without its pair, or 0xFFFE or 0xFFFF.
  bool clean = true;
  std::size_t units = 0;    ///< whole code units read
  std::size_t ascii = 0;    ///< those below 0x80: letters, digits, blanks, line breaks
  std::size_t letters = 0;  ///< those below 0xF900, where every script's letters are
  bool line_break = false;  ///< a line feed or carriage return among them
  bool first_ascii = false;
};

Utf16Reading read_as_utf16(std::string_view bytes, bool little_endian) {
  Utf16Reading reading;
  bool high_surrogate = false;  // the unit before is one, waiting for its pair
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto low = static_cast<std::uint8_t>(bytes[little_endian ? at : at + 1]);
    const auto high = static_cast<std::uint8_t>(bytes[little_endian ? at + 1 : at]);
    const unsigned unit = unsigned{high} << 8 | low;
    ++reading.units;
    const bool pairs = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high_surrogate != pairs || unit >= 0xFFFE || (high == 0 && never_in_text(low))) {
      reading.clean = false;
      return reading;
    }
    high_surrogate = unit >= 0xD800 && unit <= 0xDBFF;
    if (unit < 0xF900) ++reading.letters;
    if (unit >= 0x80) continue;
    ++reading.ascii;
    if (at == 0) reading.first_ascii = true;
    if (low == '\n' || low == '\r') reading.line_break = true;
  }
  return reading;
}

// True when `head` is text in UTF-16. With a byte-order mark, what follows
// must read as text in that order and show it: an ASCII character first,
// a line break, or letters of some script in most of it. An image that
// begins 0xFF 0xFE does none of these: its bytes are mostly 0xF9 and up, or
// hold NULs, control characters and surrogates without their pair.
// Without a mark, ASCII in UTF-16 puts its NULs always on the same side, and
// at least four stand there, in the first line or in any other.
bool utf16_text(std::string_view head) {
  const bool little_mark = head.starts_with("\xFF\xFE");
  if (little_mark || head.starts_with("\xFE\xFF")) {
    const Utf16Reading reading = read_as_utf16(head.substr(2), little_mark);
    return reading.clean &&
           (reading.first_ascii || reading.line_break || 2 * reading.letters > reading.units);
  }
  bool nul_at_even = false;
  bool nul_at_odd = false;
  for (std::size_t at = 0; at < head.size(); ++at) {
    if (head[at] == '\0') (at % 2 == 0 ? nul_at_even : nul_at_odd) = true;
  }
  if (nul_at_even == nul_at_odd) return false;  // no NUL, or NULs on both sides
  const Utf16Reading reading = read_as_utf16(head, nul_at_odd);
  return reading.clean && reading.ascii >= 4;
}

bool holds_byte_never_in_text(std::string_view head) {
  for (const char c : head) {
    if (never_in_text(static_cast<std::uint8_t>(c))) return true;
  }
  return false;
}

}  // namespace

OutputContent output_content(std::string_view head, std::uintmax_t size) {
  if (head.empty()) return OutputContent::empty;
  // 0xFF is never a byte of UTF-8, and an image and a chip's dump begin with
  // it; so does UTF-16's little-endian mark. A dump whose lead byte has one
  // bad bit is still one, by the second bank's lead.
  if ((static_cast<std::uint8_t>(head[0]) == 0xFF && !utf16_text(head)) || looks_like_image(head)) {
    return OutputContent::image;
  }
  // A data file bitloom could read is kept whatever else it holds: a NUL or
  // an escape in a remark, a DOS end-of-file mark.
  if (size <= max_config_size && file_kind(head) == FileKind::lpc_data) return OutputContent::lpc_data;
  if (holds_byte_never_in_text(head) && !utf16_text(head)) return OutputContent::binary;
  return OutputContent::text;
}

}  // namespace bitloom
