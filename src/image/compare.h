// Comparing a ROM image with the one that was expected, in the user's
// terms: which digit lanes differ, from which item to which, and whether a
// stuck data or address line of the chip explains every difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rom_layout.h"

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

/// One line that names the pattern the differences follow, in the names
/// EPROM data sheets give the chip's lines (D0-D7, A0-A10), or says that
/// none, or more than one, fits. Empty when the images are the same.
std::string stuck_line_verdict(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> found);

/// "Bank0 Digit3 (key Digit4): items 2 to 17 differ; item 2 expected 0x12, found 0x13"
std::string lane_difference_text(const LaneDifference& difference);

}  // namespace bitloom
