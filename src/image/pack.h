// Interleaving a bank's eight digits bit by bit into a bank image, reading
// them back out, and laying bank images out as the ROM image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/rom_layout.h"

namespace bitloom {

/// The bank image of eight digits: the lead byte, then one slice per bit of
/// each item. An empty digit's lane is all ones; a digit's lane is 0 after
/// its last item. Items beyond `bank_len` are ignored.
std::vector<std::uint8_t> pack_bank(const BankBytes& digits, std::size_t bank_len);

/// Reads a bank image back into digits. A lane that is 1 in every slice (the
/// lead byte aside) is an empty digit (as is a digit of bank_len items of
/// 0xFF, which packs the same); any other gives its bank_len items, the
/// never-stored last bit read as 0, with trailing zero items dropped but one
/// item always kept.
BankBytes unpack_bank(std::span<const std::uint8_t> bank_image, std::size_t bank_len);

/// The ROM image of the bank images of one run, in their order: one bank
/// image fills the ROM, two stand one after the other.
std::vector<std::uint8_t> rom_image(const std::vector<std::vector<std::uint8_t>>& bank_images,
                                    std::size_t bank_len);

}  // namespace bitloom
