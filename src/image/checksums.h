// The checksums EPROM programmer software shows for its buffer, so that an
// image can be matched with what the programmer holds or read back.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/crc32.h"

namespace bitloom {

struct Checksums {
  std::uint8_t sum8 = 0;    ///< the sum of the bytes modulo 2^8
  std::uint16_t sum16 = 0;  ///< ... modulo 2^16
  std::uint32_t sum32 = 0;  ///< ... modulo 2^32
  std::uint32_t crc32 = 0;  ///< CRC-32 with the IEEE polynomial, as zip and PNG use it
};

/// Every checksum of `bytes`.
Checksums checksums_of(std::span<const std::uint8_t> bytes);

/// "sum8 0xNN, sum16 0xNNNN, sum32 0xNNNNNNNN, CRC-32 0xNNNNNNNN", in upper-case hex.
std::string checksum_text(const Checksums& sums);

}  // namespace bitloom
