// The bank image layout: interleaving a bank's eight digits bit by bit, and
// reading them back out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "config/lpc_config.h"

namespace bitloom {

inline constexpr std::size_t image_size = 2048;

/// Where bit `bit` of item `item` of every digit lies in a bank image: after
/// the leading 0xFF, eight slices per item, least significant bit first; bit
/// d of a slice belongs to digit list d. An image of 8 * bank_len bytes has
/// no room for the last slice (bit 7 of item bank_len - 1).
constexpr std::size_t slice_offset(std::size_t item, unsigned bit) { return 1 + 8 * item + bit; }

/// The bank image of eight digit lists: 8 * bank_len bytes. An empty list's
/// lane is all ones; a list's lane is 0 after its last item.
std::vector<std::uint8_t> pack_bank(const BankDigits& digits, std::size_t bank_len);

/// Reads a bank image back into digit lists. A lane that is 1 in every byte
/// is an empty digit (as is a digit of bank_len items of 0xFF, which packs
/// the same); any other gives its bank_len items, the never-stored last bit
/// read as 0, with trailing zero items dropped but one item always kept.
BankDigits unpack_bank(std::span<const std::uint8_t> bank_image, std::size_t bank_len);

}  // namespace bitloom
