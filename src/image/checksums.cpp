/*
 * Adds up the bytes once and takes the narrower sums from that total, whose low 16 and 8 bits are
 * the sums modulo 2^16 and 2^8.
 */
#include "image/checksums.h"

#include <cstdio>

#include "core/crc32.h"

namespace bitloom {

Checksums checksums_of(std::span<const std::uint8_t> bytes) {
  Checksums sums;
  // Three bytes of 0xFF give 0x2FD: sum16 is then 0x02FD and sum8 0xFD.
  for (const std::uint8_t byte : bytes) sums.sum32 += byte;
  sums.sum16 = static_cast<std::uint16_t>(sums.sum32 & 0xFFFFu);
  sums.sum8 = static_cast<std::uint8_t>(sums.sum32 & 0xFFu);
  sums.crc32 = crc32_of(bytes);
  return sums;
}

std::string checksum_text(const Checksums& sums) {
  char text[80];
  std::snprintf(text, sizeof text, "sum8 0x%02X, sum16 0x%04X, sum32 0x%08lX, CRC-32 0x%08lX",
                static_cast<unsigned>(sums.sum8), static_cast<unsigned>(sums.sum16),
                static_cast<unsigned long>(sums.sum32), static_cast<unsigned long>(sums.crc32));
  return text;
}

}  // namespace bitloom
