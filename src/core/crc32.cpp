#include "core/crc32.h"

namespace bitloom {

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) {
  // Bit by bit, reflected: 2 KB is checked in microseconds, and no table
  // has to be made or trusted.
  constexpr std::uint32_t polynomial = 0xEDB88320u;
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) != 0 ? polynomial : 0u);
  }
  return ~crc;
}

}  // namespace bitloom
