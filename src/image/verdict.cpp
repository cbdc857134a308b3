#include "image/verdict.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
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

// The pins of the 24-pin 2716 (JEDEC): D0 to D7, then A0 to A10.
constexpr std::array<unsigned, bits_per_item> data_pins = {9, 10, 11, 13, 14, 15, 16, 17};
constexpr std::array<unsigned, address_lines> address_pins = {8, 7, 6, 5, 4, 3, 2, 1, 23, 22, 19};

// One fault that explains every difference, in the words of each place
// that names it.
struct Fit {
  std::string verdict;      // the verdict, when it alone fits
  std::string possibility;  // "... would fit too", when the evidence is too little; empty: not said
  std::string listed;       // in the list of several that fit
};

using Fits = std::vector<Fit>;

Fits fit_if(bool fits, std::string verdict, std::string possibility) {
  if (!fits) return {};
  return {Fit{std::move(verdict), std::move(possibility), ""}};
}

std::string bytes_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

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
Fits shift_fits(Bytes expected, Bytes found) {
  const std::size_t size = found.size();
  for (std::size_t shift = 1; shift < shift_limit && shift < size; ++shift) {
    const std::size_t rest = size - shift;
    const std::string bytes = bytes_text(shift);
    if (std::equal(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(rest),
                   found.begin() + static_cast<std::ptrdiff_t>(shift)) &&
        all_same(found.first(shift))) {
      return fit_if(true,
                    "shifted: the image reads " + bytes + " late (the chip's " + hex_address(shift) +
                        " holds the image's " + hex_address(0) + "; " + range_holds(0, shift - 1, found[0]) +
                        ")",
                    "the image shifted " + bytes + " late");
    }
    if (std::equal(expected.begin() + static_cast<std::ptrdiff_t>(shift), expected.end(), found.begin()) &&
        all_same(found.last(shift))) {
      return fit_if(true,
                    "shifted: the image reads " + bytes + " early (the chip's " + hex_address(0) +
                        " holds the image's " + hex_address(shift) + "; " +
                        range_holds(rest, size - 1, found[rest]) + ")",
                    "the image shifted " + bytes + " early");
    }
  }
  return {};
}

// The image rotated by fewer than 1024 bytes, the bytes that fall off one
// end back at the other, as a programmer's buffer rotated leaves it.
// Rotated by 1024, it is the halves exchanged.
Fits wrap_fits(Bytes expected, Bytes found) {
  const std::size_t size = found.size();
  for (std::size_t n = 1; n < shift_limit && n < size; ++n) {
    const std::size_t rest = size - n;
    const std::string bytes = bytes_text(n);
    const auto e = [&](std::size_t from) { return expected.begin() + static_cast<std::ptrdiff_t>(from); };
    const auto f = [&](std::size_t from) { return found.begin() + static_cast<std::ptrdiff_t>(from); };
    if (std::equal(e(0), e(rest), f(n)) && std::equal(e(rest), e(size), f(0))) {
      return fit_if(true,
                    "wrapped: the image reads " + bytes + " late, its last " + bytes +
                        " at the start (the chip's " + hex_address(n) + " holds the image's " +
                        hex_address(0) + ", its " + hex_address(0) + " the image's " + hex_address(rest) +
                        ")",
                    "the image wrapped " + bytes + " late");
    }
    if (std::equal(e(n), e(size), f(0)) && std::equal(e(0), e(n), f(rest))) {
      return fit_if(true,
                    "wrapped: the image reads " + bytes + " early, its first " + bytes +
                        " at the end (the chip's " + hex_address(0) + " holds the image's " + hex_address(n) +
                        ", its " + hex_address(rest) + " the image's " + hex_address(0) + ")",
                    "the image wrapped " + bytes + " early");
    }
  }
  return {};
}

std::string pin_text(unsigned pin) { return "pin " + std::to_string(pin); }

// A stuck line: the data line that reads `value` in every byte, every
// difference in its bit, or the address line that always carries `value`.
Fits stuck_line_fits(Bytes expected, Bytes found) {
  Fits fits;
  for (unsigned line = 0; line < bits_per_item; ++line) {
    for (unsigned value = 0; value <= 1; ++value) {
      const unsigned mask = 1u << line;
      const bool stuck = changed_by(expected, found, [&](std::uint8_t byte) {
        return static_cast<std::uint8_t>((byte & ~mask) | (value << line));
      });
      if (!stuck) continue;
      const std::string at = " at " + std::to_string(value);
      fits.push_back({"data line " + data_line_name(line) + " looks stuck" + at,
                      data_line_name(line) + " stuck" + at,
                      "D" + std::to_string(line) + at + " (" + pin_text(data_pins[line]) + ")"});
    }
  }
  for (unsigned line = 0; line < address_lines; ++line) {
    for (unsigned value = 0; value <= 1; ++value) {
      const std::size_t mask = std::size_t{1} << line;
      if (!reads_as(expected, found, [&](std::size_t a) { return value != 0 ? (a | mask) : (a & ~mask); })) {
        continue;
      }
      const std::string at = " at " + std::to_string(value);
      fits.push_back({"the image reads as if " + address_line_name(line) + " were stuck" + at,
                      address_line_name(line) + " stuck" + at,
                      "A" + std::to_string(line) + at + " (" + pin_text(address_pins[line]) + ")"});
    }
  }
  return fits;
}

// "D2 and D5 (pins 11 and 15)"
std::string pair_text(char kind, unsigned x, unsigned y, unsigned pin_x, unsigned pin_y) {
  return kind + std::to_string(x) + " and " + kind + std::to_string(y) + " (pins " + std::to_string(pin_x) +
         " and " + std::to_string(pin_y) + ")";
}

// Two data lines, or two address lines, exchanged, as a wiring slip in a
// socket adapter does.
Fits exchanged_line_fits(Bytes expected, Bytes found) {
  Fits fits;
  for (unsigned x = 0; x < bits_per_item; ++x) {
    for (unsigned y = x + 1; y < bits_per_item; ++y) {
      const bool exchanged = changed_by(expected, found, [&](std::uint8_t byte) {
        return static_cast<std::uint8_t>(exchange_bits(byte, x, y));
      });
      if (!exchanged) continue;
      const std::string pair = pair_text('D', x, y, data_pins[x], data_pins[y]);
      fits.push_back({"data lines " + pair + " look exchanged", pair + " exchanged", pair});
    }
  }
  for (unsigned x = 0; x < address_lines; ++x) {
    for (unsigned y = x + 1; y < address_lines; ++y) {
      if (!reads_as(expected, found, [&](std::size_t a) { return exchange_bits(a, x, y); })) continue;
      const std::string pair = pair_text('A', x, y, address_pins[x], address_pins[y]);
      fits.push_back({"the image reads as if " + pair + " were exchanged", pair + " exchanged", pair});
    }
  }
  return fits;
}

// Every differing bit one way: `set` the bits found 1 where the image has
// 0 (true) or found 0 where it has 1 (false), and none the other way.
bool only_one_way(Bytes expected, Bytes found, bool set) {
  for (std::size_t a = 0; a < found.size(); ++a) {
    const unsigned wrong =
        set ? static_cast<unsigned>(expected[a] & ~found[a]) : static_cast<unsigned>(found[a] & ~expected[a]);
    if (wrong != 0) return false;
  }
  return true;
}

// Bits that failed to program lie scattered: not all in one data bit (a
// line), and not one blank run from the first difference to the last (a
// block the programmer skipped).
bool scattered(Bytes expected, Bytes found) {
  unsigned bits = 0;
  std::size_t first = found.size();
  std::size_t last = 0;
  for (std::size_t a = 0; a < found.size(); ++a) {
    if (expected[a] == found[a]) continue;
    bits |= static_cast<unsigned>(expected[a] ^ found[a]);
    first = std::min(first, a);
    last = a;
  }
  if (std::popcount(bits) <= 1) return false;
  const Bytes run = found.subspan(first, last - first + 1);
  return !std::all_of(run.begin(), run.end(), [](std::uint8_t byte) { return byte == erased_byte; });
}

// "bits 1 and 3", "bits 1, 3 and 5"
std::string bit_list(const std::vector<unsigned>& bits) {
  std::string text = bits.size() == 1 ? "bit " : "bits ";
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (i != 0) text += i + 1 == bits.size() ? " and " : ", ";
    text += std::to_string(bits[i]);
  }
  return text;
}

// "0x0010 bit 0 reads 0, 0x0020 bits 1 and 3 read 1 where the image has
// the other value": every differing bit of a few differing bytes.
std::string differing_bits_text(Bytes expected, Bytes found) {
  std::string text;
  bool read_0 = false;
  bool read_1 = false;
  for (std::size_t a = 0; a < found.size(); ++a) {
    if (expected[a] == found[a]) continue;
    std::string byte_text;
    for (unsigned value = 0; value <= 1; ++value) {
      std::vector<unsigned> bits;
      for (unsigned bit = 0; bit < bits_per_item; ++bit) {
        if (((expected[a] ^ found[a]) >> bit & 1u) != 0 && (found[a] >> bit & 1u) == value)
          bits.push_back(bit);
      }
      if (bits.empty()) continue;
      (value == 0 ? read_0 : read_1) = true;
      byte_text += (byte_text.empty() ? "" : ", ") + bit_list(bits) +
                   (bits.size() == 1 ? " reads " : " read ") + std::to_string(value);
    }
    text += (text.empty() ? "" : ", ") + hex_address(a) + " " + byte_text;
  }
  return text + (read_0 && read_1 ? " where the image has the other value"
                 : read_0         ? " where the image has 1"
                                  : " where the image has 0");
}

// Too few differing bytes for a verdict: what differs, and what else
// would fit, as a possibility.
std::string too_few_text(Bytes expected, Bytes found, std::size_t differing, const Fits& fits) {
  std::string text = "too few differences for a verdict (" + bytes_text(differing) + " differ" +
                     (differing == 1 ? "s" : "") + "; a verdict takes " + std::to_string(verdict_evidence) +
                     "): " + differing_bits_text(expected, found) + "; a few bad bits explain that";
  // Two are named; in a nearly empty image a dozen lines may fit.
  constexpr std::size_t named = 2;
  std::string also;
  std::size_t more = 0;
  for (const Fit& fit : fits) {
    if (fit.possibility.empty()) continue;
    if (fits.size() > named && &fit - fits.data() >= static_cast<std::ptrdiff_t>(named)) {
      ++more;
      continue;
    }
    also += (also.empty() ? "" : " or ") + fit.possibility;
  }
  if (also.empty()) return text;
  return text + "; " + also + " would fit too" +
         (more == 0 ? "" : ", as would " + std::to_string(more) + " more of the kind");
}

// The verdict of a kind of fault that fits: its own words when one fits,
// else the list of those that do.
std::string verdict_of(const Fits& fits, const std::string& several) {
  if (fits.size() == 1) return fits.front().verdict;
  std::string list;
  for (const Fit& fit : fits) list += (list.empty() ? "" : ", ") + fit.listed;
  return "no guess: more than one " + several + " fits (" + list + ")";
}

}  // namespace

std::string data_line_name(unsigned line) {
  return "D" + std::to_string(line) + " (" + pin_text(data_pins[line]) + ")";
}

std::string address_line_name(unsigned line) {
  return "A" + std::to_string(line) + " (" + pin_text(address_pins[line]) + ")";
}

std::string chip_verdict(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> found) {
  const auto first_difference = std::mismatch(expected.begin(), expected.end(), found.begin(), found.end());
  if (first_difference.second == found.end()) return "";
  // These two say what the chip reads, not how it differs, so they need no
  // count of differences: a chip that reads them is so whatever the image.
  if (erased_from(found, 0)) return "the chip reads blank (0xFF throughout): not programmed, or erased";
  if (std::all_of(found.begin(), found.end(), [](std::uint8_t byte) { return byte == 0x00; })) {
    return "the chip reads 0x00 throughout: no chip in the socket, the wrong part chosen in the programmer, "
           "or a bad contact";
  }
  const auto from = static_cast<std::size_t>(first_difference.second - found.begin());
  std::size_t differing = 0;
  for (std::size_t a = from; a < found.size(); ++a) differing += expected[a] != found[a] ? 1 : 0;

  struct Kind {
    std::function<Fits()> fits;
    std::string several;  // "stuck line": the words of "more than one ... fits"
  };
  const Kind kinds[] = {
      {[&] {
         return fit_if(erased_from(found, from),
                       "partly programmed: from " + hex_address(from) + " on, the chip reads blank (0xFF)",
                       "programming that stopped at " + hex_address(from));
       },
       ""},
      {[&] {
         return fit_if(
             reads_as(expected, found, [](std::size_t a) { return a ^ second_bank_offset; }),
             "the two 1 KB halves are exchanged, as " + address_line_name(10) + " inverted would do",
             "the 1 KB halves exchanged");
       },
       ""},
      {[&] {
         return fit_if(
             changed_by(expected, found, [](std::uint8_t byte) { return static_cast<std::uint8_t>(~byte); }),
             "every bit reads inverted", "every bit inverted");
       },
       ""},
      {[&] { return shift_fits(expected, found); }, ""},
      {[&] { return wrap_fits(expected, found); }, ""},
      {[&] { return stuck_line_fits(expected, found); }, "stuck line"},
      {[&] { return exchanged_line_fits(expected, found); }, "pair of exchanged lines"},
      // The same bits one way are what a few bad bits read too: said only
      // as a verdict, never as a possibility.
      {[&] {
         return fit_if(only_one_way(expected, found, false),
                       "not erased before programming: every differing bit reads 0 where the image has 1, as "
                       "bits left from older data do; erase the chip (UV) before programming it again",
                       "");
       },
       ""},
      {[&] {
         return fit_if(only_one_way(expected, found, true) && scattered(expected, found),
                       "bits that did not program: every differing bit reads 1 where the image has 0, "
                       "scattered; program the chip again, and if the same bits fail again it is worn",
                       "");
       },
       ""},
  };
  for (const Kind& kind : kinds) {
    const Fits fits = kind.fits();
    if (fits.empty()) continue;
    if (differing < verdict_evidence) return too_few_text(expected, found, differing, fits);
    return verdict_of(fits, kind.several);
  }
  if (differing < verdict_evidence) return too_few_text(expected, found, differing, {});
  return "no guess: no fault that bitloom-cmp knows explains every difference";
}

}  // namespace bitloom
