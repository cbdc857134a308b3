// Naming the fault of a chip that explains every difference between the
// image expected and the one read back, in the names EPROM data sheets give
// the chip's lines (D0-D7, A0-A10, with the 2716's pins) and the words
// programmer users use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace bitloom {

/// A verdict other than blank or 0x00 throughout takes at least this many
/// differing bytes. Fewer are as well explained by a few bad bits, and in a
/// nearly empty image a line fault or a shift can fit them by chance.
inline constexpr std::size_t verdict_evidence = 8;

/// "D3 (pin 13)", "A10 (pin 19)": a line of the 24-pin 2716 and its pin.
std::string data_line_name(unsigned line);
std::string address_line_name(unsigned line);

/// One line that names the fault that explains every difference between two
/// 2048-byte images, the first that fits in this order: the chip reads
/// blank; it reads 0x00 throughout; it reads blank from some address on
/// (partly programmed); its two halves are exchanged; every bit is
/// inverted; the image stands shifted by fewer than 1024 bytes, the rest
/// one byte throughout; the image is rotated (wrapped); a data or address
/// line is stuck at 0 or 1; two data or two address lines are exchanged;
/// every differing bit reads 0 where the image has 1 (not erased); every
/// differing bit reads 1 where the image has 0, scattered (bits that did
/// not program). "no guess" when none fits, or more than one stuck line (or
/// pair of lines). With fewer than verdict_evidence differing bytes, no
/// verdict but blank or 0x00: what differs, and what would fit too. Empty
/// when the images are the same.
std::string chip_verdict(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> found);

}  // namespace bitloom
