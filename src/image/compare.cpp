/*
 * Compares a found ROM image with the expected one by digit lane, by lead byte and by address, and
 * words the results for a report. The lane view rebuilds items from their bit slices, whereas the
 * address view works on raw bytes: differing_ranges gathers runs that difference_count_text and
 * range_lines then describe. The functions keep no state between calls. Sizes aren't compared
 * here, so both images must cover the banks of the mode, and expected must be at least as long as
 * found.
 */
#include "image/compare.h"

#include <bit>

#include "core/hex_text.h"

namespace bitloom {
namespace {

// "Digit3 (key Digit4)": the digit as bitloom's report numbers it, and its key.
std::string digit_name(unsigned digit) {
  return "Digit" + std::to_string(digit) + " (key Digit" + std::to_string(digit + 1) + ")";
}

// "1 byte differs", "512 bytes differ".
std::string bytes_differ(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " byte differs" : " bytes differ");
}

// Item `item` of lane `digit` of a bank image; a bit with no slice reads 0.
std::uint8_t item_of(std::span<const std::uint8_t> bank, unsigned digit, std::size_t item) {
  unsigned value = 0;
  for (unsigned bit = 0; bit < bits_per_item; ++bit) {
    const std::size_t offset = slice_offset(item, bit);
    // One byte holds the same bit of several lanes, a lane to each data bit. For digit 2 and bit
    // 3, a byte of 0x04 gives 1 after the shift and adds 0x08 to the value. The size check matters
    // for the last item of a full bank: in 1024 bytes, item 127 counted from 0 would have its bit
    // 7 at offset 1 + 127 * 8 + 7 = 1024, just past the end.
    if (offset < bank.size()) value |= ((bank[offset] >> digit) & 1u) << bit;
  }
  return static_cast<std::uint8_t>(value);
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
        // Items are stored counted from 1, so 0 can mean that no difference was found yet. Only
        // the first differing item keeps its two values.
        if (difference.first_item == 0) {
          difference.first_item = item + 1;
          difference.expected = e;
          difference.found = f;
        }
        // Moves on with each difference, so the span from first to last may include items that
        // match: if only 2 and 17 differ, the lane reads "items 2 to 17".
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
    // Lane comparison starts after the lead byte, so a bad lead would go unnoticed without this
    // check.
    if (expected[offset] != found[offset]) differences.push_back({offset, expected[offset], found[offset]});
  }
  return differences;
}

std::string lane_difference_text(const LaneDifference& difference) {
  const std::string items = difference.first_item == difference.last_item
                                ? "item " + std::to_string(difference.first_item) + " differs"
                                : "items " + std::to_string(difference.first_item) + " to " +
                                      std::to_string(difference.last_item) + " differ";
  return difference.bank + " " + digit_name(difference.digit) + ": " + items + "; item " +
         std::to_string(difference.first_item) + " expected " + hex_byte(difference.expected) + ", found " +
         hex_byte(difference.found);
}

std::vector<DifferingRange> differing_ranges(std::span<const std::uint8_t> expected,
                                             std::span<const std::uint8_t> found) {
  std::vector<DifferingRange> ranges;
  for (std::size_t a = 0; a < found.size(); ++a) {
    if (expected[a] == found[a]) continue;
    // Differences at 5, 6 and 9 give {5, 5}, which grows to {5, 6}, and then {9, 9}, as 9 doesn't
    // follow 6.
    if (ranges.empty() || ranges.back().last + 1 != a) {
      ranges.push_back({a, a});
    } else {
      ranges.back().last = a;
    }
  }
  return ranges;
}

std::string difference_count_text(const std::vector<DifferingRange>& ranges) {
  std::size_t count = 0;
  // Both ends belong to the range, hence the 1: 0x0600 to 0x07FF counts 512 bytes.
  for (const DifferingRange& range : ranges) count += range.last - range.first + 1;
  return "first difference at " + hex_address(ranges.front().first) + "; " + bytes_differ(count);
}

BitDirections bit_directions(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> found) {
  BitDirections bits;
  for (std::size_t a = 0; a < found.size(); ++a) {
    // Expected 0xF0 and found 0x38 leave 0xC0 here, two bits that read 0, and 0x08 in the other
    // direction, one bit that reads 1.
    bits.read_0 +=
        static_cast<std::size_t>(std::popcount(static_cast<unsigned>(expected[a] & ~found[a] & 0xFFu)));
    bits.read_1 +=
        static_cast<std::size_t>(std::popcount(static_cast<unsigned>(found[a] & ~expected[a] & 0xFFu)));
  }
  return bits;
}

std::string bit_direction_text(const BitDirections& bits) {
  return std::to_string(bits.read_0) + (bits.read_0 == 1 ? " bit" : " bits") +
         " read 0 where the image has 1, " + std::to_string(bits.read_1) + " read 1 where it has 0";
}

std::vector<std::string> range_lines(const std::vector<DifferingRange>& ranges, std::size_t max_ranges) {
  std::vector<std::string> lines;
  for (std::size_t r = 0; r < ranges.size() && r < max_ranges; ++r) {
    const DifferingRange& range = ranges[r];
    lines.push_back(hex_address(range.first) +
                    (range.last == range.first ? "" : "-" + hex_address(range.last)) + ": " +
                    bytes_differ(range.last - range.first + 1));
  }
  // With 11 ranges and a limit of 8, eight lines are followed by "and 3 more ranges". A limit of 0
  // leaves just the counting line.
  if (ranges.size() > max_ranges) {
    const std::size_t rest = ranges.size() - max_ranges;
    lines.push_back("and " + std::to_string(rest) + " more range" + (rest == 1 ? "" : "s") +
                    " (-l lists every byte)");
  }
  return lines;
}

std::vector<std::string> byte_difference_lines(std::span<const std::uint8_t> expected,
                                               std::span<const std::uint8_t> found, const PackMode& mode) {
  std::vector<std::string> lines;
  const std::size_t size = bank_image_size(mode.bank_len);
  for (std::size_t a = 0; a < found.size(); ++a) {
    if (expected[a] == found[a]) continue;
    std::string line = hex_address(a) + " " + hex_byte(expected[a]) + " " + hex_byte(found[a]) + " ";
    // Takes the banks to lie one after another, each `size` bytes long: with 1024, address 0x0400
    // is offset 0 of the second bank.
    const std::size_t b = a / size;
    const std::size_t offset = a % size;
    line += b < mode.banks.size() ? mode.banks[b] : "beyond the banks";
    const unsigned differing = static_cast<unsigned>(expected[a] ^ found[a]);
    // Called only for bits that differ, so the value found also tells the expected one, its
    // opposite.
    const auto reads = [&](unsigned bit) {
      return std::string(" reads ") + (((found[a] >> bit) & 1u) != 0 ? "1" : "0");
    };
    if (offset == 0) {
      line += " lead byte:";
      const char* separator = " ";
      // No digit is stored in the lead byte, so its bits are named by number instead of by lane.
      for (unsigned bit = 0; bit < bits_per_item; ++bit) {
        if (((differing >> bit) & 1u) == 0) continue;
        // The inner parentheses make a std::string first. Without them two character pointers
        // would be added, which doesn't compile.
        line += separator + ("bit " + std::to_string(bit)) + reads(bit);
        separator = ", ";
      }
      lines.push_back(line);
      continue;
    }
    // Offset 1 is slice 0, bit 0 of item 1 (counted from 1, as the lanes are).
    const std::size_t slice = offset - 1;
    // Offset 9 is slice 8, which gives item 8 / 8 + 1 = 2 and bit 8 % 8 = 0.
    line += " item " + std::to_string(slice / bits_per_item + 1) + " bit " +
            std::to_string(slice % bits_per_item) + ":";
    const char* separator = " ";
    // Within a slice, the data bit that differs is itself the number of the digit.
    for (unsigned d = 0; d < digits_per_bank; ++d) {
      if (((differing >> d) & 1u) == 0) continue;
      line += separator + digit_name(d) + reads(d);
      separator = ", ";
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace bitloom
