// Interleaving a bank's eight digits bit by bit into its image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/lpc_config.h"

namespace bitloom {

inline constexpr std::size_t image_size = 2048;

/// The bank image of eight digit lists: 8 * bank_len bytes. Byte 0 is 0xFF;
/// after it, bit d of consecutive bytes carries digit list d, least
/// significant bit first, with an empty list's lane all ones. The last
/// slice (bit 7 of item bank_len - 1) has no room and is not stored.
std::vector<std::uint8_t> pack_bank(const BankDigits& digits, std::size_t bank_len);

}  // namespace bitloom
