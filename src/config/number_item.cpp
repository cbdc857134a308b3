#include "config/number_item.h"

namespace bitloom {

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

}  // namespace bitloom
