// A 2716 read back as a 2732: 4096 bytes, of which the chip fills the first
// 2048, and the second 2048 repeat them when A11 isn't wired (as in a 2716
// socket) or hold what the programmer's buffer held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/rom_layout.h"

namespace bitloom {

/// The size of a 2732's read: twice a 2716's.
inline constexpr std::size_t wide_read_size = 2 * image_size;

/// Whether the first 2048 bytes of a 4096-byte `read` stand for the chip:
/// when its two halves are the same, or its first half is `expected`, the
/// other file's image, whichever side that is (empty when there is nothing
/// to compare with). `why` says which, or, when
/// neither, what 4096 bytes mean, in words that follow "holds 4096 bytes, ".
bool first_half_stands_for_chip(std::span<const std::uint8_t> read, std::span<const std::uint8_t> expected,
                                std::string* why);

}  // namespace bitloom
