// The CRC-32 that zip and PNG use: the image's own checksum line, and the
// mark bitloom-unpack puts on the text it writes.
#pragma once

#include <cstdint>
#include <span>

namespace bitloom {

/// The CRC-32 of `bytes`, as zip and PNG compute it.
std::uint32_t crc32_of(std::span<const std::uint8_t> bytes);

}  // namespace bitloom
