// Naming the fault of a chip that explains every difference between the
// image expected and the one read back, in the names EPROM data sheets give
// the chip's lines (D0-D7, A0-A10) and the words programmer users use.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace bitloom {

/// One line that names the fault that explains every difference between two
/// 2048-byte images: the chip reads blank; it reads blank from some
/// address on (partly programmed); its two halves are exchanged; every bit
/// is inverted; the image stands shifted by fewer than 1024 bytes, the rest
/// one byte throughout; a data or address line is stuck at 0 or 1; two data
/// or two address lines are exchanged. When several explain it, the first
/// in that order is named. Otherwise, or when more than one stuck line (or
/// more than one pair of lines) fits, "no guess". Empty when the images are
/// the same.
std::string chip_verdict(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> found);

}  // namespace bitloom
