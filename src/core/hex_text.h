// Bytes and addresses in hex, as programmer software and data sheets write
// them: "0xFE", "0x0600".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace bitloom {

/// "0xFE"
inline std::string hex_byte(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
  return text;
}

/// "0x0600": four digits, as wide as a 2 KB (or 4 KB) chip's addresses.
inline std::string hex_address(std::size_t address) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%04zX", address);
  return text;
}

}  // namespace bitloom
