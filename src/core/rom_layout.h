// The shape of a Quorvel ROM image, in one place: its size, the banks it
// holds, where each bit of each digit lands. Packing, unpacking, writing and
// the report all take their numbers from here.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

/// The ROM holds exactly this many bytes: no header, no trailer.
inline constexpr std::size_t image_size = 2048;

/// A bank holds one digit per data bit.
inline constexpr std::size_t digits_per_bank = 8;

/// Every item is stored one bit per slice, least significant bit first.
inline constexpr unsigned bits_per_item = 8;

/// Every bank image begins with this byte, before its first slice.
inline constexpr std::uint8_t bank_lead = 0xFF;

/// A lead byte as a chip with one bad bit reads it: one bit from bank_lead.
/// Its bank's digits are intact, and the lead byte carries none of them.
constexpr bool one_bit_from_lead(std::uint8_t byte) {
  return std::popcount(static_cast<unsigned>(byte ^ bank_lead)) == 1;
}

/// What an erased ROM holds, and so any byte no bank image reaches.
inline constexpr std::uint8_t erased_byte = 0xFF;

/// The banks to build, in order, and how many bytes each digit may hold.
struct PackMode {
  std::vector<std::string> banks;  ///< bank section names, in the order the ROM holds them
  std::size_t bank_len = 0;        ///< 256 for one bank, 128 for two
};

/// The bank sections, in the order the ROM holds them; also the order of
/// PackMode::banks and of BankData.
inline constexpr std::array<std::string_view, 2> bank_sections{"Bank0", "Bank1"};

/// The mode that builds the banks named, both or one: two banks share the
/// ROM, so each digit gets half the room of one bank.
inline PackMode pack_mode_of(bool bank0, bool bank1) {
  constexpr std::size_t one_bank_len = image_size / bits_per_item;
  if (bank0 && bank1)
    return PackMode{{std::string(bank_sections[0]), std::string(bank_sections[1])}, one_bank_len / 2};
  return PackMode{{std::string(bank_sections[bank0 ? 0 : 1])}, one_bank_len};
}

/// The bytes a bank image takes: one per bit of each of bank_len items. The
/// lead byte takes the room of the last slice, which is never stored.
constexpr std::size_t bank_image_size(std::size_t bank_len) { return bits_per_item * bank_len; }

/// Where bank number `b` (0 for the first selected) starts in the ROM.
constexpr std::size_t bank_offset(std::size_t b, std::size_t bank_len) {
  return b * bank_image_size(bank_len);
}

/// Where the second of two banks begins: the ROM's second half.
inline constexpr std::size_t second_bank_offset = image_size / 2;

/// Where bit `bit` of item `item` of every digit lies in a bank image: after
/// the lead byte, eight slices per item, least significant bit first; bit d
/// of a slice belongs to digit d. A bank image has no room for the last
/// slice (bit 7 of item bank_len - 1), so that one is never stored.
constexpr std::size_t slice_offset(std::size_t item, unsigned bit) { return 1 + bits_per_item * item + bit; }

/// The bit of item bank_len - 1 that has no slice in the bank image.
inline constexpr unsigned unstored_bit = bits_per_item - 1;

/// The items of a bank's eight digits, low eight bits each; index d is
/// Digit(d+1) and data bit d. An empty list is an empty digit.
using BankBytes = std::array<std::vector<std::uint8_t>, digits_per_bank>;

}  // namespace bitloom
