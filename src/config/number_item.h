// One item of digit list notation: an integer in any of the bases the
// data file allows, read to its low byte.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace bitloom {

/// Digit values by byte; 99 for anything that is no digit in any base.
inline constexpr std::array<std::uint8_t, 256> digit_values = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(99);
  for (unsigned char c = '0'; c <= '9'; ++c) table[c] = static_cast<std::uint8_t>(c - '0');
  for (unsigned char c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (unsigned char c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
  return table;
}();

inline bool is_hex_digit(char c) { return digit_values[static_cast<unsigned char>(c)] < 16; }

/// Reads one integer of any length. Only its low byte is kept, and its size
/// only as far as telling whether it fits in -128..255.
bool parse_item(std::string_view item, std::uint8_t* low_byte, bool* wide);

}  // namespace bitloom
