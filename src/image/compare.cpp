#include "image/compare.h"

#include <algorithm>
#include <cstdio>

namespace bitloom {
namespace {

// The chip's address lines: 2048 bytes take A0 to A10.
constexpr unsigned address_lines = 11;

std::string hex_byte(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
  return text;
}

// Item `item` of lane `digit` of a bank image; a bit with no slice reads 0.
std::uint8_t item_of(std::span<const std::uint8_t> bank, unsigned digit, std::size_t item) {
  unsigned value = 0;
  for (unsigned bit = 0; bit < bits_per_item; ++bit) {
    const std::size_t offset = slice_offset(item, bit);
    if (offset < bank.size()) value |= ((bank[offset] >> digit) & 1u) << bit;
  }
  return static_cast<std::uint8_t>(value);
}

bool data_line_stuck(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> found,
                     unsigned line, unsigned value) {
  const unsigned mask = 1u << line;
  for (std::size_t a = 0; a < found.size(); ++a) {
    if (((found[a] >> line) & 1u) != value) return false;
    if (((expected[a] ^ found[a]) & ~mask & 0xFFu) != 0) return false;
  }
  return true;
}

bool address_line_stuck(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> found,
                        unsigned line, unsigned value) {
  const std::size_t mask = std::size_t{1} << line;
  for (std::size_t a = 0; a < found.size(); ++a) {
    const std::size_t read = value != 0 ? (a | mask) : (a & ~mask);
    if (read >= expected.size() || found[a] != expected[read]) return false;
  }
  return true;
}

}  // namespace

std::vector<LaneDifference> lane_differences(std::span<const std::uint8_t> expected,
                                             std::span<const std::uint8_t> found, const PackMode& mode) {
  std::vector<LaneDifference> differences;
  const std::size_t size = bank_image_size(mode.bank_len);
  for (std::size_t b = 0; b < mode.banks.size(); ++b) {
    const auto want = expected.subspan(bank_offset(b, mode.bank_len), size);
    const auto got = found.subspan(bank_offset(b, mode.bank_len), size);
    for (unsigned d = 0; d < digits_per_bank; ++d) {
      LaneDifference difference{mode.banks[b], d};
      for (std::size_t item = 0; item < mode.bank_len; ++item) {
        const std::uint8_t e = item_of(want, d, item);
        const std::uint8_t f = item_of(got, d, item);
        if (e == f) continue;
        if (difference.first_item == 0) {
          difference.first_item = item + 1;
          difference.expected = e;
          difference.found = f;
        }
        difference.last_item = item + 1;
      }
      if (difference.first_item != 0) differences.push_back(difference);
    }
  }
  return differences;
}

std::vector<LeadDifference> lead_differences(std::span<const std::uint8_t> expected,
                                             std::span<const std::uint8_t> found, const PackMode& mode) {
  std::vector<LeadDifference> differences;
  for (std::size_t b = 0; b < mode.banks.size(); ++b) {
    const std::size_t offset = bank_offset(b, mode.bank_len);
    if (expected[offset] != found[offset]) differences.push_back({offset, expected[offset], found[offset]});
  }
  return differences;
}

std::string stuck_line_verdict(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> found) {
  if (std::equal(expected.begin(), expected.end(), found.begin(), found.end())) return "";
  std::vector<std::string> fits;
  std::string verdict;
  for (unsigned line = 0; line < bits_per_item; ++line) {
    for (unsigned value = 0; value <= 1; ++value) {
      if (!data_line_stuck(expected, found, line, value)) continue;
      fits.push_back("D" + std::to_string(line) + " at " + std::to_string(value));
      verdict = "data line D" + std::to_string(line) + " looks stuck at " + std::to_string(value);
    }
  }
  for (unsigned line = 0; line < address_lines; ++line) {
    for (unsigned value = 0; value <= 1; ++value) {
      if (!address_line_stuck(expected, found, line, value)) continue;
      fits.push_back("A" + std::to_string(line) + " at " + std::to_string(value));
      verdict = "the image reads as if A" + std::to_string(line) + " were stuck at " + std::to_string(value);
    }
  }
  if (fits.size() == 1) return verdict;
  if (fits.empty()) return "no guess: no stuck data or address line explains every difference";
  std::string list;
  for (const std::string& fit : fits) list += (list.empty() ? "" : ", ") + fit;
  return "no guess: more than one stuck line fits (" + list + ")";
}

std::string lane_difference_text(const LaneDifference& difference) {
  const std::string items = difference.first_item == difference.last_item
                                ? "item " + std::to_string(difference.first_item) + " differs"
                                : "items " + std::to_string(difference.first_item) + " to " +
                                      std::to_string(difference.last_item) + " differ";
  return difference.bank + " Digit" + std::to_string(difference.digit) + " (key Digit" +
         std::to_string(difference.digit + 1) + "): " + items + "; item " +
         std::to_string(difference.first_item) + " expected " + hex_byte(difference.expected) + ", found " +
         hex_byte(difference.found);
}

}  // namespace bitloom
