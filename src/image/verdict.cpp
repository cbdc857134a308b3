#include "image/verdict.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/hex_text.h"
#include "core/rom_layout.h"

namespace bitloom {
namespace {

using Bytes = std::span<const std::uint8_t>;

// The chip's address lines: 2048 bytes take A0 to A10.
constexpr unsigned address_lines = 11;

// The image shifted by this many bytes or more matches in less than half
// the chip, too little to tell a shift from chance.
constexpr std::size_t shift_limit = image_size / 2;

// "0x0000-0x000F hold 0xFF", "0x07FF holds 0x00".
std::string range_holds(std::size_t first, std::size_t last, std::uint8_t byte) {
  return first == last ? hex_address(first) + " holds " + hex_byte(byte)
                       : hex_address(first) + "-" + hex_address(last) + " hold " + hex_byte(byte);
}

bool erased_from(Bytes found, std::size_t from) {
  return std::all_of(found.begin() + static_cast<std::ptrdiff_t>(from), found.end(),
                     [](std::uint8_t byte) { return byte == erased_byte; });
}

// Every byte found is the expected byte at the address `read` makes of its own.
template <typename Read>
bool reads_as(Bytes expected, Bytes found, Read read) {
  for (std::size_t a = 0; a < found.size(); ++a) {
    const std::size_t from = read(a);
    if (from >= expected.size() || found[a] != expected[from]) return false;
  }
  return true;
}

// Every byte found is the expected byte with `change` applied.
template <typename Change>
bool changed_by(Bytes expected, Bytes found, Change change) {
  for (std::size_t a = 0; a < found.size(); ++a) {
    if (found[a] != change(expected[a])) return false;
  }
  return true;
}

// Bits x and y of `value` exchanged.
std::size_t exchange_bits(std::size_t value, unsigned x, unsigned y) {
  const std::size_t differ = ((value >> x) ^ (value >> y)) & 1u;
  return value ^ ((differ << x) | (differ << y));
}

bool all_same(Bytes bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t byte) { return byte == bytes.front(); });
}

// The image `shift` bytes late (the chip's `shift` holds its 0) or early
// (the chip's 0 holds its `shift`), the bytes it leaves one value
// throughout, as a programmer's buffer fill leaves them.
std::optional<std::string> shift_verdict(Bytes expected, Bytes found) {
  const std::size_t size = found.size();
  for (std::size_t shift = 1; shift < shift_limit && shift < size; ++shift) {
    const std::size_t rest = size - shift;
    const std::string bytes = std::to_string(shift) + (shift == 1 ? " byte" : " bytes");
    if (std::equal(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(rest),
                   found.begin() + static_cast<std::ptrdiff_t>(shift)) &&
        all_same(found.first(shift))) {
      return "shifted: the image reads " + bytes + " late (the chip's " + hex_address(shift) +
             " holds the image's " + hex_address(0) + "; " + range_holds(0, shift - 1, found[0]) + ")";
    }
    if (std::equal(expected.begin() + static_cast<std::ptrdiff_t>(shift), expected.end(), found.begin()) &&
        all_same(found.last(shift))) {
      return "shifted: the image reads " + bytes + " early (the chip's " + hex_address(0) +
             " holds the image's " + hex_address(shift) + "; " + range_holds(rest, size - 1, found[rest]) +
             ")";
    }
  }
  return std::nullopt;
}

// A stuck line: the data line that reads `value` in every byte, every
// difference in its bit, or the address line that always carries `value`.
// Empty when none fits.
std::string stuck_line_verdict(Bytes expected, Bytes found) {
  std::vector<std::string> fits;
  std::string verdict;
  for (unsigned line = 0; line < bits_per_item; ++line) {
    for (unsigned value = 0; value <= 1; ++value) {
      const unsigned mask = 1u << line;
      const bool stuck = changed_by(expected, found, [&](std::uint8_t byte) {
        return static_cast<std::uint8_t>((byte & ~mask) | (value << line));
      });
      if (!stuck) continue;
      fits.push_back("D" + std::to_string(line) + " at " + std::to_string(value));
      verdict = "data line D" + std::to_string(line) + " looks stuck at " + std::to_string(value);
    }
  }
  for (unsigned line = 0; line < address_lines; ++line) {
    for (unsigned value = 0; value <= 1; ++value) {
      const std::size_t mask = std::size_t{1} << line;
      if (!reads_as(expected, found, [&](std::size_t a) { return value != 0 ? (a | mask) : (a & ~mask); })) {
        continue;
      }
      fits.push_back("A" + std::to_string(line) + " at " + std::to_string(value));
      verdict = "the image reads as if A" + std::to_string(line) + " were stuck at " + std::to_string(value);
    }
  }
  if (fits.size() <= 1) return verdict;
  std::string list;
  for (const std::string& fit : fits) list += (list.empty() ? "" : ", ") + fit;
  return "no guess: more than one stuck line fits (" + list + ")";
}

// Two data lines, or two address lines, exchanged, as a wiring slip in a
// socket adapter does. Empty when no pair fits.
std::string exchanged_lines_verdict(Bytes expected, Bytes found) {
  std::vector<std::string> fits;
  std::string verdict;
  for (unsigned x = 0; x < bits_per_item; ++x) {
    for (unsigned y = x + 1; y < bits_per_item; ++y) {
      const bool exchanged = changed_by(expected, found, [&](std::uint8_t byte) {
        return static_cast<std::uint8_t>(exchange_bits(byte, x, y));
      });
      if (!exchanged) continue;
      const std::string pair = "D" + std::to_string(x) + " and D" + std::to_string(y);
      fits.push_back(pair);
      verdict = "data lines " + pair + " look exchanged";
    }
  }
  for (unsigned x = 0; x < address_lines; ++x) {
    for (unsigned y = x + 1; y < address_lines; ++y) {
      if (!reads_as(expected, found, [&](std::size_t a) { return exchange_bits(a, x, y); })) continue;
      const std::string pair = "A" + std::to_string(x) + " and A" + std::to_string(y);
      fits.push_back(pair);
      verdict = "the image reads as if " + pair + " were exchanged";
    }
  }
  if (fits.size() <= 1) return verdict;
  std::string list;
  for (const std::string& fit : fits) list += (list.empty() ? "" : ", ") + fit;
  return "no guess: more than one pair of exchanged lines fits (" + list + ")";
}

}  // namespace

std::string chip_verdict(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> found) {
  const auto first_difference = std::mismatch(expected.begin(), expected.end(), found.begin(), found.end());
  if (first_difference.second == found.end()) return "";
  if (erased_from(found, 0)) return "the chip reads blank (0xFF throughout): not programmed, or erased";
  const auto from = static_cast<std::size_t>(first_difference.second - found.begin());
  if (erased_from(found, from)) {
    return "partly programmed: from " + hex_address(from) + " on, the chip reads blank (0xFF)";
  }
  if (reads_as(expected, found, [](std::size_t a) { return a ^ second_bank_offset; })) {
    return "the two 1 KB halves are exchanged, as A10 inverted would do";
  }
  if (changed_by(expected, found, [](std::uint8_t byte) { return static_cast<std::uint8_t>(~byte); })) {
    return "every bit reads inverted";
  }
  if (std::optional<std::string> shifted = shift_verdict(expected, found)) return *shifted;
  if (std::string stuck = stuck_line_verdict(expected, found); !stuck.empty()) return stuck;
  if (std::string exchanged = exchanged_lines_verdict(expected, found); !exchanged.empty()) return exchanged;
  return "no guess: no fault that bitloom-cmp knows explains every difference";
}

}  // namespace bitloom
