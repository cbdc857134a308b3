// Comparing a ROM image with the one that was expected, in the user's
// terms: which digit lanes differ, from which item to which, and which
// addresses, as programmer software names them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/rom_layout.h"

namespace bitloom {

/// One digit lane that differs between two images.
struct LaneDifference {
  std::string bank;            ///< "Bank0" or "Bank1"
  unsigned digit = 0;          ///< the data bit, 0 to 7; the key is Digit(digit + 1)
  std::size_t first_item = 0;  ///< from 1
  std::size_t last_item = 0;
  std::uint8_t expected = 0;  ///< the first differing item, as each image holds it
  std::uint8_t found = 0;
};

/// A lead byte (0xFF before a bank's first slice) that differs.
struct LeadDifference {
  std::size_t offset = 0;
  std::uint8_t expected = 0;
  std::uint8_t found = 0;
};

/// The differing lanes of each bank of `mode`, Bank0 before Bank1, each
/// bank's lanes by data bit. An item's bits that the image doesn't store
/// read as 0 in both.
std::vector<LaneDifference> lane_differences(std::span<const std::uint8_t> expected,
                                             std::span<const std::uint8_t> found, const PackMode& mode);

/// The lead bytes that differ: offset 0, and 1024 when `mode` has two banks.
std::vector<LeadDifference> lead_differences(std::span<const std::uint8_t> expected,
                                             std::span<const std::uint8_t> found, const PackMode& mode);

/// "Bank0 Digit3 (key Digit4): items 2 to 17 differ; item 2 expected 0x12, found 0x13"
std::string lane_difference_text(const LaneDifference& difference);

/// A run of neighbouring bytes that differ, first and last address.
struct DifferingRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

/// The runs of differing bytes, by address.
std::vector<DifferingRange> differing_ranges(std::span<const std::uint8_t> expected,
                                             std::span<const std::uint8_t> found);

/// "first difference at 0x0600; 512 bytes differ", as programmer software
/// names a failed verify, for ranges that aren't empty.
std::string difference_count_text(const std::vector<DifferingRange>& ranges);

/// The differing bits, each way: an EPROM's bits are erased to 1 and
/// programmed to 0, so which way they differ says much of why.
struct BitDirections {
  std::size_t read_0 = 0;  ///< read 0 where the image has 1
  std::size_t read_1 = 0;  ///< read 1 where the image has 0
};

BitDirections bit_directions(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> found);

/// "3 bits read 0 where the image has 1, 0 read 1 where it has 0"
std::string bit_direction_text(const BitDirections& bits);

/// One line per range ("0x0600-0x07FF: 512 bytes differ", "0x0064: 1 byte
/// differs"): the first `max_ranges`, then a line that counts the rest.
std::vector<std::string> range_lines(const std::vector<DifferingRange>& ranges, std::size_t max_ranges);

/// The ranges bitloom-cmp shows before it counts the rest.
inline constexpr std::size_t ranges_shown = 8;

/// One line per differing byte, as cmp -l gives them but in hex and with
/// names: address, expected and found byte, then where `mode` puts the
/// byte and what each differing bit reads: "0x0009 0xFE 0xFF Bank0 item 2
/// bit 0: Digit0 (key Digit1) reads 1", by the digits of the bits, or
/// "0x0400 0xFF 0x7F Bank1 lead byte: bit 7 reads 0".
std::vector<std::string> byte_difference_lines(std::span<const std::uint8_t> expected,
                                               std::span<const std::uint8_t> found, const PackMode& mode);

}  // namespace bitloom
