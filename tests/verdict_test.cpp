#include "image/verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "image/compare.h"
#include "readback/wide_read.h"

namespace bitloom {
namespace {

using Image = std::vector<std::uint8_t>;

// A hand-made image: byte a is 0xFF with, for every address bit k that is 1
// in a, pattern[k] XORed in. So the byte at 0 is 0xFF, and
// - every address line changes every byte it touches (no pattern is 0): a
//   stuck address line changes the 1024 bytes where it should carry the
//   other value, the first at 0 (stuck at 1) or at 2^k (stuck at 0);
// - every data bit is the parity of at least two address bits, 1 in exactly
//   half the bytes: a stuck data line changes 1024 bytes, the first at 0
//   (stuck at 0, as byte 0 is 0xFF) or at the lowest 2^k whose pattern has
//   that bit (stuck at 1): D0 and D1 0x0001, D2 0x0002, ..., D7 0x0040;
// - the patterns span every byte value, each reached from 8 addresses:
//   0xFF at 0x0000, 0x00FF, 0x0315, 0x03EA, 0x053F, 0x05C0, 0x062A and
//   0x06D5 (the XORs of patterns that cancel, such as 0 to 7).
constexpr std::uint8_t pattern[11] = {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81, 0x15, 0x2A, 0x54};

Image hand_made_image() {
  Image image(2048);
  for (std::size_t a = 0; a < image.size(); ++a) {
    unsigned byte = 0xFF;
    for (unsigned k = 0; k < 11; ++k) {
      if (((a >> k) & 1u) != 0) byte ^= pattern[k];
    }
    image[a] = static_cast<std::uint8_t>(byte);
  }
  return image;
}

using Corruption = std::function<Image(const Image&)>;

// The chip's faults, made by hand from the image.
Corruption data_line(unsigned line, unsigned value) {
  return [=](Image image) {
    for (std::uint8_t& byte : image)
      byte = static_cast<std::uint8_t>((byte & ~(1u << line)) | (value << line));
    return image;
  };
}

Corruption address_line(unsigned line, unsigned value) {
  return [=](const Image& image) {
    Image found(image.size());
    const std::size_t mask = std::size_t{1} << line;
    for (std::size_t a = 0; a < image.size(); ++a) found[a] = image[value != 0 ? (a | mask) : (a & ~mask)];
    return found;
  };
}

std::size_t exchanged(std::size_t value, unsigned x, unsigned y) {
  const std::size_t bit_x = (value >> x) & 1u;
  const std::size_t bit_y = (value >> y) & 1u;
  return (value & ~((std::size_t{1} << x) | (std::size_t{1} << y))) | (bit_x << y) | (bit_y << x);
}

Corruption data_lines_exchanged(unsigned x, unsigned y) {
  return [=](Image image) {
    for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(exchanged(byte, x, y));
    return image;
  };
}

Corruption address_lines_exchanged(unsigned x, unsigned y) {
  return [=](const Image& image) {
    Image found(image.size());
    for (std::size_t a = 0; a < image.size(); ++a) found[a] = image[exchanged(a, x, y)];
    return found;
  };
}

// Programmed up to `end`, blank from there on.
Corruption programmed_up_to(std::size_t end) {
  return [=](Image image) {
    for (std::size_t a = end; a < image.size(); ++a) image[a] = 0xFF;
    return image;
  };
}

// The image `shift` bytes later (a negative shift: earlier), the bytes it
// leaves holding `fill`.
Corruption shifted(long shift, std::uint8_t fill) {
  return [=](const Image& image) {
    const auto size = static_cast<long>(image.size());
    Image found(image.size(), fill);
    for (long a = 0; a < size; ++a) {
      if (a - shift >= 0 && a - shift < size) {
        found[static_cast<std::size_t>(a)] = image[static_cast<std::size_t>(a - shift)];
      }
    }
    return found;
  };
}

// A 2732's read: the image, then `second` (the image again when A11 isn't
// wired, or what the programmer's buffer held).
Corruption read_as_2732(Corruption first, Corruption second) {
  return [=](const Image& image) {
    Image found = first(image);
    const Image rest = second(image);
    found.insert(found.end(), rest.begin(), rest.end());
    return found;
  };
}

const Corruption unchanged = [](const Image& image) { return image; };
const Corruption blank = [](const Image& image) { return Image(image.size(), 0xFF); };
const Corruption zeros = [](const Image& image) { return Image(image.size(), 0x00); };

const Corruption halves_exchanged = [](const Image& image) {
  Image found(image.begin() + 1024, image.end());
  found.insert(found.end(), image.begin(), image.begin() + 1024);
  return found;
};

const Corruption inverted = [](Image image) {
  for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(~byte);
  return image;
};

// 0x00 at `from - 1`, blank from `from` on.
Corruption zero_then_blank_from(std::size_t from) {
  return [=](Image image) {
    image[from - 1] = 0x00;
    std::fill(image.begin() + static_cast<long>(from), image.end(), 0xFF);
    return image;
  };
}

// A shift leaves the bytes it doesn't reach one value, as a programmer's
// buffer fill does; here they hold the image's own.
Corruption late_over_own_first(std::size_t shift) {
  return [=](const Image& image) {
    Image found = shifted(static_cast<long>(shift), 0xFF)(image);
    std::copy(image.begin(), image.begin() + static_cast<long>(shift), found.begin());
    return found;
  };
}

// The image `shift` bytes later (negative: earlier), the bytes that fall
// off one end back at the other.
Corruption wrapped(long shift) {
  return [=](const Image& image) {
    const auto size = static_cast<long>(image.size());
    Image found(image.size());
    for (long a = 0; a < size; ++a) {
      found[static_cast<std::size_t>(a)] =
          image[static_cast<std::size_t>(((a - shift) % size + size) % size)];
    }
    return found;
  };
}

using BitsAt = std::vector<std::pair<std::size_t, std::uint8_t>>;

Corruption flipped(BitsAt bits) {
  return [=](Image image) {
    for (const auto& [at, mask] : bits) image[at] ^= mask;
    return image;
  };
}

Corruption cleared(BitsAt bits) {
  return [=](Image image) {
    for (const auto& [at, mask] : bits) image[at] &= static_cast<std::uint8_t>(~mask);
    return image;
  };
}

Corruption set_bits(BitsAt bits) {
  return [=](Image image) {
    for (const auto& [at, mask] : bits) image[at] |= mask;
    return image;
  };
}

Corruption both(Corruption first, Corruption second) {
  return [=](const Image& image) { return first(second(image)); };
}

// `mask` ANDed (older data under the image) or ORed (bits that did not
// program) into `count` bytes 0x100 apart from 0x0011, or into every fifth.
Corruption anded_every_0x100(std::size_t count, std::uint8_t mask) {
  return [=](Image image) {
    for (std::size_t i = 0; i < count; ++i) image[0x100 * i + 0x11] &= mask;
    return image;
  };
}

Corruption ored_every_0x100(std::size_t count, std::uint8_t mask) {
  return [=](Image image) {
    for (std::size_t i = 0; i < count; ++i) image[0x100 * i + 0x11] |= mask;
    return image;
  };
}

Corruption anded_every_fifth(std::uint8_t mask) {
  return [=](Image image) {
    for (std::size_t a = 0; a < image.size(); a += 5) image[a] &= mask;
    return image;
  };
}

Corruption ored_every_fifth(std::uint8_t mask) {
  return [=](Image image) {
    for (std::size_t a = 0; a < image.size(); a += 5) image[a] |= mask;
    return image;
  };
}

Corruption blank_block(std::size_t first, std::size_t last) {
  return [=](Image image) {
    std::fill(image.begin() + static_cast<long>(first), image.begin() + static_cast<long>(last) + 1, 0xFF);
    return image;
  };
}

// Two banks, Bank0 Digit1 = (0x01, 0x80), the rest empty: 0xFF at 0, 1 and
// 16, 0xFE elsewhere in Bank0, 0xFF throughout Bank1. Nearly every byte is
// the same, so many faults change only a few bytes, and some none.
Image sparse_image() {
  Image image(2048, 0xFF);
  for (std::size_t a = 2; a < 1024; ++a) image[a] = a == 16 ? 0xFF : 0xFE;
  return image;
}

// What bitloom-cmp says of one image: the count line, the bits each way
// and the verdict; all empty when nothing differs.
struct Column {
  std::string first_difference;
  std::string bits;
  std::string verdict;
};

struct Row {
  std::string what;
  Corruption corrupt;
  std::string note;  // a 2732's read: what first_half_stands_for_chip says
  Column dense;      // on the hand-made image
  Column sparse;     // on the sparse image
};

// What bitloom-cmp makes of the row's corruption of `expected`: the note on
// a 2732's read, the address line, the bits and the verdict.
void check(const Image& expected, const Row& row, const Column& column) {
  SCOPED_TRACE(row.what);
  Image found = row.corrupt(expected);
  std::string note;
  if (found.size() == wide_read_size) {
    ASSERT_TRUE(first_half_stands_for_chip(found, expected, &note)) << note;
    found.resize(expected.size());
  }
  ASSERT_EQ(found.size(), expected.size());
  EXPECT_EQ(note, row.note);
  const std::vector<DifferingRange> ranges = differing_ranges(expected, found);
  EXPECT_EQ(ranges.empty() ? "" : difference_count_text(ranges), column.first_difference);
  EXPECT_EQ(ranges.empty() ? "" : bit_direction_text(bit_directions(expected, found)), column.bits);
  EXPECT_EQ(chip_verdict(expected, found), column.verdict);
}

const std::string halves_same =
    "as a 2732 (4 KB) read gives: its two halves are the same, and the first 2048 bytes are compared";
const std::string first_half_is_image =
    "as a 2732 (4 KB) read gives: its first 2048 bytes are the other file's image, and only they are "
    "compared";

// Every fault, on a dense image and on a sparse one. The expected columns
// come from tests/corruption_table.py, which tries each fault by brute
// force from its definition, apart from this code. A verdict takes 8
// differing bytes: the rows of 7 and 8 bytes show both sides, and on the
// sparse image many a line fault changes 1 to 3 bytes, too few to tell
// from a few bad bits. Where several faults fit, the first in the order
// is named: in the sparse image a 1024-byte shift is the halves exchanged,
// a wrap whose wrapped bytes are all 0xFF a shift, D0 at 1 blank.
TEST(ChipVerdict, NamesTheFaultThatExplainsEveryDifference) {
  const std::vector<Row> rows = {
      {"blank",
       blank,
       "",
       {"first difference at 0x0001; 2040 bytes differ",
        "0 bits read 0 where the image has 1, 8192 read 1 where it has 0",
        "the chip reads blank (0xFF throughout): not programmed, or erased"},
       {"first difference at 0x0002; 1021 bytes differ",
        "0 bits read 0 where the image has 1, 1021 read 1 where it has 0",
        "the chip reads blank (0xFF throughout): not programmed, or erased"}},
      {"reads 0x00 throughout",
       zeros,
       "",
       {"first difference at 0x0000; 2040 bytes differ",
        "8192 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "the chip reads 0x00 throughout: no chip in the socket, the wrong part chosen in the programmer, or "
        "a bad contact"},
       {"first difference at 0x0000; 2048 bytes differ",
        "15363 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "the chip reads 0x00 throughout: no chip in the socket, the wrong part chosen in the programmer, or "
        "a bad contact"}},
      {"programmed up to 0x0600",
       programmed_up_to(0x600),
       "",
       {"first difference at 0x0600; 510 bytes differ",
        "0 bits read 0 where the image has 1, 2048 read 1 where it has 0",
        "partly programmed: from 0x0600 on, the chip reads blank (0xFF)"},
       {}},
      {"programmed up to 0x07F9",
       programmed_up_to(0x7F9),
       "",
       {"first difference at 0x07F9; 7 bytes differ",
        "0 bits read 0 where the image has 1, 29 read 1 where it has 0",
        "too few differences for a verdict (7 bytes differ; a verdict takes 8): 0x07F9 bits 0, 5 and 6 read "
        "1, 0x07FA bits 2, 5 and 6 read 1, 0x07FB bits 0, 1, 2, 5 and 6 read 1, 0x07FC bits 1, 2, 3, 5 and 6 "
        "read 1, 0x07FD bits 0, 2, 3, 5 and 6 read 1, 0x07FE bits 3, 5 and 6 read 1, 0x07FF bits 0, 1, 3, 5 "
        "and 6 read 1 where the image has 0; a few bad bits explain that; programming that stopped at 0x07F9 "
        "would fit too"},
       {}},
      {"programmed up to 0x07F8",
       programmed_up_to(0x7F8),
       "",
       {"first difference at 0x07F8; 8 bytes differ",
        "0 bits read 0 where the image has 1, 32 read 1 where it has 0",
        "partly programmed: from 0x07F8 on, the chip reads blank (0xFF)"},
       {}},
      {"0x0600 reads 0x00, blank from 0x0601",
       zero_then_blank_from(0x601),
       "",
       {"first difference at 0x0600; 510 bytes differ",
        "2 bits read 0 where the image has 1, 2042 read 1 where it has 0",
        "no guess: no fault that bitloom-cmp knows explains every difference"},
       {"first difference at 0x0600; 1 byte differs",
        "8 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0600 bits 0, 1, 2, 3, 4, "
        "5, 6 and 7 read 0 where the image has 1; a few bad bits explain that"}},
      {"a 2716 read as a 2732, A11 not wired", read_as_2732(unchanged, unchanged), halves_same, {}, {}},
      {"a 2716's image in a 2732's first half", read_as_2732(unchanged, blank), first_half_is_image, {}, {}},
      {"a blank chip read as a 2732",
       read_as_2732(blank, blank),
       halves_same,
       {"first difference at 0x0001; 2040 bytes differ",
        "0 bits read 0 where the image has 1, 8192 read 1 where it has 0",
        "the chip reads blank (0xFF throughout): not programmed, or erased"},
       {"first difference at 0x0002; 1021 bytes differ",
        "0 bits read 0 where the image has 1, 1021 read 1 where it has 0",
        "the chip reads blank (0xFF throughout): not programmed, or erased"}},
      {"a 2732's read of a chip with D3 stuck at 0",
       read_as_2732(data_line(3, 0), data_line(3, 0)),
       halves_same,
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D3 (pin 13) looks stuck at 0"},
       {"first difference at 0x0000; 2048 bytes differ",
        "2048 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D3 (pin 13) looks stuck at 0"}},
      {"halves exchanged",
       halves_exchanged,
       "",
       {"first difference at 0x0000; 2048 bytes differ",
        "3072 bits read 0 where the image has 1, 3072 read 1 where it has 0",
        "the two 1 KB halves are exchanged, as A10 (pin 19) inverted would do"},
       {"first difference at 0x0002; 2042 bytes differ",
        "1021 bits read 0 where the image has 1, 1021 read 1 where it has 0",
        "the two 1 KB halves are exchanged, as A10 (pin 19) inverted would do"}},
      {"every bit inverted",
       inverted,
       "",
       {"first difference at 0x0000; 2048 bytes differ",
        "8192 bits read 0 where the image has 1, 8192 read 1 where it has 0", "every bit reads inverted"},
       {"first difference at 0x0000; 2048 bytes differ",
        "15363 bits read 0 where the image has 1, 1021 read 1 where it has 0", "every bit reads inverted"}},
      {"loaded one byte late",
       shifted(1, 0xFF),
       "",
       {"first difference at 0x0001; 2039 bytes differ",
        "2044 bits read 0 where the image has 1, 2049 read 1 where it has 0",
        "shifted: the image reads 1 byte late (the chip's 0x0001 holds the image's 0x0000; 0x0000 holds "
        "0xFF)"},
       {"first difference at 0x0002; 4 bytes differ",
        "2 bits read 0 where the image has 1, 2 read 1 where it has 0",
        "too few differences for a verdict (4 bytes differ; a verdict takes 8): 0x0002 bit 0 reads 1, 0x0010 "
        "bit 0 reads 0, 0x0011 bit 0 reads 1, 0x0400 bit 0 reads 0 where the image has the other value; a "
        "few bad bits explain that; the image shifted 1 byte late would fit too"}},
      {"loaded 16 bytes late",
       shifted(16, 0xFF),
       "",
       {"first difference at 0x0001; 2047 bytes differ",
        "2040 bits read 0 where the image has 1, 2112 read 1 where it has 0",
        "shifted: the image reads 16 bytes late (the chip's 0x0010 holds the image's 0x0000; 0x0000-0x000F "
        "hold 0xFF)"},
       {"first difference at 0x0002; 32 bytes differ",
        "16 bits read 0 where the image has 1, 16 read 1 where it has 0",
        "shifted: the image reads 16 bytes late (the chip's 0x0010 holds the image's 0x0000; 0x0000-0x000F "
        "hold 0xFF)"}},
      {"loaded 16 bytes early, the rest 0x00",
       shifted(-16, 0x00),
       "",
       {"first difference at 0x0000; 2048 bytes differ",
        "2128 bits read 0 where the image has 1, 2040 read 1 where it has 0",
        "shifted: the image reads 16 bytes early (the chip's 0x0000 holds the image's 0x0010; 0x07F0-0x07FF "
        "hold 0x00)"},
       {"first difference at 0x0001; 34 bytes differ",
        "130 bits read 0 where the image has 1, 16 read 1 where it has 0",
        "shifted: the image reads 16 bytes early (the chip's 0x0000 holds the image's 0x0010; 0x07F0-0x07FF "
        "hold 0x00)"}},
      {"loaded 1023 bytes late",
       shifted(1023, 0xFF),
       "",
       {"first difference at 0x0001; 2044 bytes differ",
        "2219 bits read 0 where the image has 1, 6312 read 1 where it has 0",
        "shifted: the image reads 1023 bytes late (the chip's 0x03FF holds the image's 0x0000; 0x0000-0x03FE "
        "hold 0xFF)"},
       {"first difference at 0x0002; 2042 bytes differ",
        "1021 bits read 0 where the image has 1, 1021 read 1 where it has 0",
        "shifted: the image reads 1023 bytes late (the chip's 0x03FF holds the image's 0x0000; 0x0000-0x03FE "
        "hold 0xFF)"}},
      {"loaded 1024 bytes late: too far to tell from chance",
       shifted(1024, 0xFF),
       "",
       {"first difference at 0x0001; 2044 bytes differ",
        "1536 bits read 0 where the image has 1, 5632 read 1 where it has 0",
        "no guess: no fault that bitloom-cmp knows explains every difference"},
       {"first difference at 0x0002; 2042 bytes differ",
        "1021 bits read 0 where the image has 1, 1021 read 1 where it has 0",
        "the two 1 KB halves are exchanged, as A10 (pin 19) inverted would do"}},
      {"16 bytes late over the image's own first 16",
       late_over_own_first(16),
       "",
       {"first difference at 0x0010; 2032 bytes differ",
        "2040 bits read 0 where the image has 1, 2072 read 1 where it has 0",
        "no guess: no fault that bitloom-cmp knows explains every difference"},
       {"first difference at 0x0011; 18 bytes differ",
        "16 bits read 0 where the image has 1, 2 read 1 where it has 0",
        "no guess: no fault that bitloom-cmp knows explains every difference"}},
      {"wrapped 16 bytes late",
       wrapped(16),
       "",
       {"first difference at 0x0000; 2048 bytes differ",
        "2096 bits read 0 where the image has 1, 2096 read 1 where it has 0",
        "wrapped: the image reads 16 bytes late, its last 16 bytes at the start (the chip's 0x0010 holds the "
        "image's 0x0000, its 0x0000 the image's 0x07F0)"},
       {"first difference at 0x0002; 32 bytes differ",
        "16 bits read 0 where the image has 1, 16 read 1 where it has 0",
        "shifted: the image reads 16 bytes late (the chip's 0x0010 holds the image's 0x0000; 0x0000-0x000F "
        "hold 0xFF)"}},
      {"wrapped 3 bytes early",
       wrapped(-3),
       "",
       {"first difference at 0x0000; 2040 bytes differ",
        "3055 bits read 0 where the image has 1, 3055 read 1 where it has 0",
        "wrapped: the image reads 3 bytes early, its first 3 bytes at the end (the chip's 0x0000 holds the "
        "image's 0x0003, its 0x07FD the image's 0x0000)"},
       {"first difference at 0x0000; 8 bytes differ",
        "4 bits read 0 where the image has 1, 4 read 1 where it has 0",
        "wrapped: the image reads 3 bytes early, its first 3 bytes at the end (the chip's 0x0000 holds the "
        "image's 0x0003, its 0x07FD the image's 0x0000)"}},
      {"wrapped 1023 bytes late",
       wrapped(1023),
       "",
       {"first difference at 0x0000; 2048 bytes differ",
        "4435 bits read 0 where the image has 1, 4435 read 1 where it has 0",
        "wrapped: the image reads 1023 bytes late, its last 1023 bytes at the start (the chip's 0x03FF holds "
        "the image's 0x0000, its 0x0000 the image's 0x0401)"},
       {"first difference at 0x0002; 2042 bytes differ",
        "1021 bits read 0 where the image has 1, 1021 read 1 where it has 0",
        "shifted: the image reads 1023 bytes late (the chip's 0x03FF holds the image's 0x0000; 0x0000-0x03FE "
        "hold 0xFF)"}},
      {"D0 at 0",
       data_line(0, 0),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D0 (pin 9) looks stuck at 0"},
       {"first difference at 0x0000; 1027 bytes differ",
        "1027 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D0 (pin 9) looks stuck at 0"}},
      {"D0 at 1",
       data_line(0, 1),
       "",
       {"first difference at 0x0001; 1024 bytes differ",
        "0 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "data line D0 (pin 9) looks stuck at 1"},
       {"first difference at 0x0002; 1021 bytes differ",
        "0 bits read 0 where the image has 1, 1021 read 1 where it has 0",
        "the chip reads blank (0xFF throughout): not programmed, or erased"}},
      {"D1 at 0",
       data_line(1, 0),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D1 (pin 10) looks stuck at 0"},
       {"first difference at 0x0000; 2048 bytes differ",
        "2048 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D1 (pin 10) looks stuck at 0"}},
      {"D1 at 1",
       data_line(1, 1),
       "",
       {"first difference at 0x0001; 1024 bytes differ",
        "0 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "data line D1 (pin 10) looks stuck at 1"},
       {}},
      {"D2 at 0",
       data_line(2, 0),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D2 (pin 11) looks stuck at 0"},
       {"first difference at 0x0000; 2048 bytes differ",
        "2048 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D2 (pin 11) looks stuck at 0"}},
      {"D2 at 1",
       data_line(2, 1),
       "",
       {"first difference at 0x0002; 1024 bytes differ",
        "0 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "data line D2 (pin 11) looks stuck at 1"},
       {}},
      {"D3 at 0",
       data_line(3, 0),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D3 (pin 13) looks stuck at 0"},
       {"first difference at 0x0000; 2048 bytes differ",
        "2048 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D3 (pin 13) looks stuck at 0"}},
      {"D3 at 1",
       data_line(3, 1),
       "",
       {"first difference at 0x0004; 1024 bytes differ",
        "0 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "data line D3 (pin 13) looks stuck at 1"},
       {}},
      {"D4 at 0",
       data_line(4, 0),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D4 (pin 14) looks stuck at 0"},
       {"first difference at 0x0000; 2048 bytes differ",
        "2048 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D4 (pin 14) looks stuck at 0"}},
      {"D4 at 1",
       data_line(4, 1),
       "",
       {"first difference at 0x0008; 1024 bytes differ",
        "0 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "data line D4 (pin 14) looks stuck at 1"},
       {}},
      {"D5 at 0",
       data_line(5, 0),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D5 (pin 15) looks stuck at 0"},
       {"first difference at 0x0000; 2048 bytes differ",
        "2048 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D5 (pin 15) looks stuck at 0"}},
      {"D5 at 1",
       data_line(5, 1),
       "",
       {"first difference at 0x0010; 1024 bytes differ",
        "0 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "data line D5 (pin 15) looks stuck at 1"},
       {}},
      {"D6 at 0",
       data_line(6, 0),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D6 (pin 16) looks stuck at 0"},
       {"first difference at 0x0000; 2048 bytes differ",
        "2048 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D6 (pin 16) looks stuck at 0"}},
      {"D6 at 1",
       data_line(6, 1),
       "",
       {"first difference at 0x0020; 1024 bytes differ",
        "0 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "data line D6 (pin 16) looks stuck at 1"},
       {}},
      {"D7 at 0",
       data_line(7, 0),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D7 (pin 17) looks stuck at 0"},
       {"first difference at 0x0000; 2048 bytes differ",
        "2048 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D7 (pin 17) looks stuck at 0"}},
      {"D7 at 1",
       data_line(7, 1),
       "",
       {"first difference at 0x0040; 1024 bytes differ",
        "0 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "data line D7 (pin 17) looks stuck at 1"},
       {}},
      {"A0 at 0",
       address_line(0, 0),
       "",
       {"first difference at 0x0001; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A0 (pin 8) were stuck at 0"},
       {"first difference at 0x0011; 1 byte differs",
        "0 bits read 0 where the image has 1, 1 read 1 where it has 0",
        "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0011 bit 0 reads 1 where "
        "the image has 0; a few bad bits explain that; A0 (pin 8) stuck at 0 or A4 (pin 4) stuck at 0 would "
        "fit too"}},
      {"A0 at 1",
       address_line(0, 1),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A0 (pin 8) were stuck at 1"},
       {"first difference at 0x0010; 1 byte differs",
        "1 bit read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0010 bit 0 reads 0 where "
        "the image has 1; a few bad bits explain that; A0 (pin 8) stuck at 1 would fit too"}},
      {"A1 at 0",
       address_line(1, 0),
       "",
       {"first difference at 0x0002; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A1 (pin 7) were stuck at 0"},
       {"first difference at 0x0002; 3 bytes differ",
        "0 bits read 0 where the image has 1, 3 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0002 bit 0 reads 1, 0x0003 "
        "bit 0 reads 1, 0x0012 bit 0 reads 1 where the image has 0; a few bad bits explain that; A1 (pin 7) "
        "stuck at 0 would fit too"}},
      {"A1 at 1",
       address_line(1, 1),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A1 (pin 7) were stuck at 1"},
       {"first difference at 0x0000; 3 bytes differ",
        "3 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0000 bit 0 reads 0, 0x0001 "
        "bit 0 reads 0, 0x0010 bit 0 reads 0 where the image has 1; a few bad bits explain that; A1 (pin 7) "
        "stuck at 1 or A2 (pin 6) stuck at 1 would fit too, as would 6 more of the kind"}},
      {"A2 at 0",
       address_line(2, 0),
       "",
       {"first difference at 0x0004; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A2 (pin 6) were stuck at 0"},
       {"first difference at 0x0004; 3 bytes differ",
        "0 bits read 0 where the image has 1, 3 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0004 bit 0 reads 1, 0x0005 "
        "bit 0 reads 1, 0x0014 bit 0 reads 1 where the image has 0; a few bad bits explain that; A2 (pin 6) "
        "stuck at 0 would fit too"}},
      {"A2 at 1",
       address_line(2, 1),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A2 (pin 6) were stuck at 1"},
       {"first difference at 0x0000; 3 bytes differ",
        "3 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0000 bit 0 reads 0, 0x0001 "
        "bit 0 reads 0, 0x0010 bit 0 reads 0 where the image has 1; a few bad bits explain that; A1 (pin 7) "
        "stuck at 1 or A2 (pin 6) stuck at 1 would fit too, as would 6 more of the kind"}},
      {"A3 at 0",
       address_line(3, 0),
       "",
       {"first difference at 0x0008; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A3 (pin 5) were stuck at 0"},
       {"first difference at 0x0008; 3 bytes differ",
        "0 bits read 0 where the image has 1, 3 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0008 bit 0 reads 1, 0x0009 "
        "bit 0 reads 1, 0x0018 bit 0 reads 1 where the image has 0; a few bad bits explain that; A3 (pin 5) "
        "stuck at 0 would fit too"}},
      {"A3 at 1",
       address_line(3, 1),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A3 (pin 5) were stuck at 1"},
       {"first difference at 0x0000; 3 bytes differ",
        "3 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0000 bit 0 reads 0, 0x0001 "
        "bit 0 reads 0, 0x0010 bit 0 reads 0 where the image has 1; a few bad bits explain that; A1 (pin 7) "
        "stuck at 1 or A2 (pin 6) stuck at 1 would fit too, as would 6 more of the kind"}},
      {"A4 at 0",
       address_line(4, 0),
       "",
       {"first difference at 0x0010; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A4 (pin 4) were stuck at 0"},
       {"first difference at 0x0011; 1 byte differs",
        "0 bits read 0 where the image has 1, 1 read 1 where it has 0",
        "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0011 bit 0 reads 1 where "
        "the image has 0; a few bad bits explain that; A0 (pin 8) stuck at 0 or A4 (pin 4) stuck at 0 would "
        "fit too"}},
      {"A4 at 1",
       address_line(4, 1),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A4 (pin 4) were stuck at 1"},
       {"first difference at 0x0001; 1 byte differs",
        "1 bit read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0001 bit 0 reads 0 where "
        "the image has 1; a few bad bits explain that; A4 (pin 4) stuck at 1 would fit too"}},
      {"A5 at 0",
       address_line(5, 0),
       "",
       {"first difference at 0x0020; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A5 (pin 3) were stuck at 0"},
       {"first difference at 0x0020; 3 bytes differ",
        "0 bits read 0 where the image has 1, 3 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0020 bit 0 reads 1, 0x0021 "
        "bit 0 reads 1, 0x0030 bit 0 reads 1 where the image has 0; a few bad bits explain that; A5 (pin 3) "
        "stuck at 0 would fit too"}},
      {"A5 at 1",
       address_line(5, 1),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A5 (pin 3) were stuck at 1"},
       {"first difference at 0x0000; 3 bytes differ",
        "3 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0000 bit 0 reads 0, 0x0001 "
        "bit 0 reads 0, 0x0010 bit 0 reads 0 where the image has 1; a few bad bits explain that; A1 (pin 7) "
        "stuck at 1 or A2 (pin 6) stuck at 1 would fit too, as would 6 more of the kind"}},
      {"A6 at 0",
       address_line(6, 0),
       "",
       {"first difference at 0x0040; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A6 (pin 2) were stuck at 0"},
       {"first difference at 0x0040; 3 bytes differ",
        "0 bits read 0 where the image has 1, 3 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0040 bit 0 reads 1, 0x0041 "
        "bit 0 reads 1, 0x0050 bit 0 reads 1 where the image has 0; a few bad bits explain that; A6 (pin 2) "
        "stuck at 0 would fit too"}},
      {"A6 at 1",
       address_line(6, 1),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A6 (pin 2) were stuck at 1"},
       {"first difference at 0x0000; 3 bytes differ",
        "3 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0000 bit 0 reads 0, 0x0001 "
        "bit 0 reads 0, 0x0010 bit 0 reads 0 where the image has 1; a few bad bits explain that; A1 (pin 7) "
        "stuck at 1 or A2 (pin 6) stuck at 1 would fit too, as would 6 more of the kind"}},
      {"A7 at 0",
       address_line(7, 0),
       "",
       {"first difference at 0x0080; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A7 (pin 1) were stuck at 0"},
       {"first difference at 0x0080; 3 bytes differ",
        "0 bits read 0 where the image has 1, 3 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0080 bit 0 reads 1, 0x0081 "
        "bit 0 reads 1, 0x0090 bit 0 reads 1 where the image has 0; a few bad bits explain that; A7 (pin 1) "
        "stuck at 0 would fit too"}},
      {"A7 at 1",
       address_line(7, 1),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A7 (pin 1) were stuck at 1"},
       {"first difference at 0x0000; 3 bytes differ",
        "3 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0000 bit 0 reads 0, 0x0001 "
        "bit 0 reads 0, 0x0010 bit 0 reads 0 where the image has 1; a few bad bits explain that; A1 (pin 7) "
        "stuck at 1 or A2 (pin 6) stuck at 1 would fit too, as would 6 more of the kind"}},
      {"A8 at 0",
       address_line(8, 0),
       "",
       {"first difference at 0x0100; 1024 bytes differ",
        "1536 bits read 0 where the image has 1, 1536 read 1 where it has 0",
        "the image reads as if A8 (pin 23) were stuck at 0"},
       {"first difference at 0x0100; 3 bytes differ",
        "0 bits read 0 where the image has 1, 3 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0100 bit 0 reads 1, 0x0101 "
        "bit 0 reads 1, 0x0110 bit 0 reads 1 where the image has 0; a few bad bits explain that; A8 (pin 23) "
        "stuck at 0 would fit too"}},
      {"A8 at 1",
       address_line(8, 1),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1536 bits read 0 where the image has 1, 1536 read 1 where it has 0",
        "the image reads as if A8 (pin 23) were stuck at 1"},
       {"first difference at 0x0000; 3 bytes differ",
        "3 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0000 bit 0 reads 0, 0x0001 "
        "bit 0 reads 0, 0x0010 bit 0 reads 0 where the image has 1; a few bad bits explain that; A1 (pin 7) "
        "stuck at 1 or A2 (pin 6) stuck at 1 would fit too, as would 6 more of the kind"}},
      {"A9 at 0",
       address_line(9, 0),
       "",
       {"first difference at 0x0200; 1024 bytes differ",
        "1536 bits read 0 where the image has 1, 1536 read 1 where it has 0",
        "the image reads as if A9 (pin 22) were stuck at 0"},
       {"first difference at 0x0200; 3 bytes differ",
        "0 bits read 0 where the image has 1, 3 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0200 bit 0 reads 1, 0x0201 "
        "bit 0 reads 1, 0x0210 bit 0 reads 1 where the image has 0; a few bad bits explain that; A9 (pin 22) "
        "stuck at 0 would fit too"}},
      {"A9 at 1",
       address_line(9, 1),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1536 bits read 0 where the image has 1, 1536 read 1 where it has 0",
        "the image reads as if A9 (pin 22) were stuck at 1"},
       {"first difference at 0x0000; 3 bytes differ",
        "3 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (3 bytes differ; a verdict takes 8): 0x0000 bit 0 reads 0, 0x0001 "
        "bit 0 reads 0, 0x0010 bit 0 reads 0 where the image has 1; a few bad bits explain that; A1 (pin 7) "
        "stuck at 1 or A2 (pin 6) stuck at 1 would fit too, as would 6 more of the kind"}},
      {"A10 at 0",
       address_line(10, 0),
       "",
       {"first difference at 0x0400; 1024 bytes differ",
        "1536 bits read 0 where the image has 1, 1536 read 1 where it has 0",
        "the image reads as if A10 (pin 19) were stuck at 0"},
       {"first difference at 0x0402; 1021 bytes differ",
        "1021 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "the image reads as if A10 (pin 19) were stuck at 0"}},
      {"A10 at 1",
       address_line(10, 1),
       "",
       {"first difference at 0x0000; 1024 bytes differ",
        "1536 bits read 0 where the image has 1, 1536 read 1 where it has 0",
        "the image reads as if A10 (pin 19) were stuck at 1"},
       {"first difference at 0x0002; 1021 bytes differ",
        "0 bits read 0 where the image has 1, 1021 read 1 where it has 0",
        "the chip reads blank (0xFF throughout): not programmed, or erased"}},
      {"D2 and D5 exchanged",
       data_lines_exchanged(2, 5),
       "",
       {"first difference at 0x0002; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "data lines D2 and D5 (pins 11 and 15) look exchanged"},
       {}},
      {"D0 and D7 exchanged",
       data_lines_exchanged(0, 7),
       "",
       {"first difference at 0x0001; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "data lines D0 and D7 (pins 9 and 17) look exchanged"},
       {"first difference at 0x0002; 1021 bytes differ",
        "1021 bits read 0 where the image has 1, 1021 read 1 where it has 0",
        "data lines D0 and D7 (pins 9 and 17) look exchanged"}},
      {"A3 and A9 exchanged",
       address_lines_exchanged(3, 9),
       "",
       {"first difference at 0x0008; 1024 bytes differ",
        "1536 bits read 0 where the image has 1, 1536 read 1 where it has 0",
        "the image reads as if A3 and A9 (pins 5 and 22) were exchanged"},
       {}},
      {"A0 and A1 exchanged",
       address_lines_exchanged(0, 1),
       "",
       {"first difference at 0x0001; 1024 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "the image reads as if A0 and A1 (pins 8 and 7) were exchanged"},
       {"first difference at 0x0001; 2 bytes differ",
        "1 bit read 0 where the image has 1, 1 read 1 where it has 0",
        "too few differences for a verdict (2 bytes differ; a verdict takes 8): 0x0001 bit 0 reads 0, 0x0002 "
        "bit 0 reads 1 where the image has the other value; a few bad bits explain that; A0 and A1 (pins 8 "
        "and 7) exchanged would fit too"}},
      {"one flipped bit",
       flipped({{100, 0x08}}),
       "",
       {"first difference at 0x0064; 1 byte differs",
        "0 bits read 0 where the image has 1, 1 read 1 where it has 0",
        "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0064 bit 3 reads 1 where "
        "the image has 0; a few bad bits explain that"},
       {"first difference at 0x0064; 1 byte differs",
        "1 bit read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0064 bit 3 reads 0 where "
        "the image has 1; a few bad bits explain that"}},
      {"bit 0 at 0x0010 cleared",
       cleared({{0x10, 0x01}}),
       "",
       {"first difference at 0x0010; 1 byte differs",
        "1 bit read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0010 bit 0 reads 0 where "
        "the image has 1; a few bad bits explain that"},
       {"first difference at 0x0010; 1 byte differs",
        "1 bit read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0010 bit 0 reads 0 where "
        "the image has 1; a few bad bits explain that; A0 (pin 8) stuck at 1 would fit too"}},
      {"0x03FF set to 0xFF",
       set_bits({{0x3FF, 0xFF}}),
       "",
       {"first difference at 0x03FF; 1 byte differs",
        "0 bits read 0 where the image has 1, 6 read 1 where it has 0",
        "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x03FF bits 0, 1, 2, 3, 4 "
        "and 5 read 1 where the image has 0; a few bad bits explain that"},
       {"first difference at 0x03FF; 1 byte differs",
        "0 bits read 0 where the image has 1, 1 read 1 where it has 0",
        "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x03FF bit 0 reads 1 where "
        "the image has 0; a few bad bits explain that; programming that stopped at 0x03FF would fit too"}},
      {"two faults at once: D3 stuck at 0 and D5 at 1",
       both(data_line(3, 0), data_line(5, 1)),
       "",
       {"first difference at 0x0000; 1536 bytes differ",
        "1024 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "no guess: no fault that bitloom-cmp knows explains every difference"},
       {"first difference at 0x0000; 2048 bytes differ",
        "2048 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "data line D3 (pin 13) looks stuck at 0"}},
      {"0x5A under the image in 7 bytes",
       anded_every_0x100(7, 0x5A),
       "",
       {"first difference at 0x0011; 7 bytes differ",
        "16 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (7 bytes differ; a verdict takes 8): 0x0011 bits 2 and 7 read 0, "
        "0x0111 bits 0 and 7 read 0, 0x0211 bits 2, 5 and 7 read 0, 0x0311 bits 0, 5 and 7 read 0, 0x0411 "
        "bit 7 reads 0, 0x0511 bits 0, 2 and 7 read 0, 0x0611 bits 5 and 7 read 0 where the image has 1; a "
        "few bad bits explain that"},
       {"first difference at 0x0011; 7 bytes differ",
        "24 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "too few differences for a verdict (7 bytes differ; a verdict takes 8): 0x0011 bits 2, 5 and 7 read "
        "0, 0x0111 bits 2, 5 and 7 read 0, 0x0211 bits 2, 5 and 7 read 0, 0x0311 bits 2, 5 and 7 read 0, "
        "0x0411 bits 0, 2, 5 and 7 read 0, 0x0511 bits 0, 2, 5 and 7 read 0, 0x0611 bits 0, 2, 5 and 7 read "
        "0 where the image has 1; a few bad bits explain that"}},
      {"0x5A under the image in 8 bytes",
       anded_every_0x100(8, 0x5A),
       "",
       {"first difference at 0x0011; 8 bytes differ",
        "20 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "not erased before programming: every differing bit reads 0 where the image has 1, as bits left from "
        "older data do; erase the chip (UV) before programming it again"},
       {"first difference at 0x0011; 8 bytes differ",
        "28 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "not erased before programming: every differing bit reads 0 where the image has 1, as bits left from "
        "older data do; erase the chip (UV) before programming it again"}},
      {"older data under every fifth byte",
       anded_every_fifth(0xB7),
       "",
       {"first difference at 0x0000; 306 bytes differ",
        "407 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "not erased before programming: every differing bit reads 0 where the image has 1, as bits left from "
        "older data do; erase the chip (UV) before programming it again"},
       {"first difference at 0x0000; 410 bytes differ",
        "820 bits read 0 where the image has 1, 0 read 1 where it has 0",
        "not erased before programming: every differing bit reads 0 where the image has 1, as bits left from "
        "older data do; erase the chip (UV) before programming it again"}},
      {"bits of 0x14 read 1 in 7 bytes",
       ored_every_0x100(7, 0x14),
       "",
       {"first difference at 0x0011; 7 bytes differ",
        "0 bits read 0 where the image has 1, 7 read 1 where it has 0",
        "too few differences for a verdict (7 bytes differ; a verdict takes 8): 0x0011 bit 4 reads 1, 0x0111 "
        "bit 2 reads 1, 0x0211 bit 4 reads 1, 0x0311 bit 2 reads 1, 0x0411 bit 2 reads 1, 0x0511 bit 4 reads "
        "1, 0x0611 bit 2 reads 1 where the image has 0; a few bad bits explain that"},
       {}},
      {"bits of 0x14 read 1 in 8 bytes",
       ored_every_0x100(8, 0x14),
       "",
       {"first difference at 0x0011; 8 bytes differ",
        "0 bits read 0 where the image has 1, 8 read 1 where it has 0",
        "bits that did not program: every differing bit reads 1 where the image has 0, scattered; program "
        "the chip again, and if the same bits fail again it is worn"},
       {}},
      {"bits of 0x81 read 1 in every fifth byte",
       ored_every_fifth(0x81),
       "",
       {"first difference at 0x0005; 308 bytes differ",
        "0 bits read 0 where the image has 1, 409 read 1 where it has 0",
        "bits that did not program: every differing bit reads 1 where the image has 0, scattered; program "
        "the chip again, and if the same bits fail again it is worn"},
       {"first difference at 0x0005; 204 bytes differ",
        "0 bits read 0 where the image has 1, 204 read 1 where it has 0",
        "no guess: no fault that bitloom-cmp knows explains every difference"}},
      {"bit 6 read 1 in every fifth byte: one line, not scattered",
       ored_every_fifth(0x40),
       "",
       {"first difference at 0x0023; 206 bytes differ",
        "0 bits read 0 where the image has 1, 206 read 1 where it has 0",
        "no guess: no fault that bitloom-cmp knows explains every difference"},
       {}},
      {"a block read blank: a range, not scattered",
       blank_block(0x200, 0x2FF),
       "",
       {"first difference at 0x0200; 256 bytes differ",
        "0 bits read 0 where the image has 1, 1024 read 1 where it has 0",
        "no guess: no fault that bitloom-cmp knows explains every difference"},
       {"first difference at 0x0200; 256 bytes differ",
        "0 bits read 0 where the image has 1, 256 read 1 where it has 0",
        "no guess: no fault that bitloom-cmp knows explains every difference"}},
      {"equal images", unchanged, "", {}, {}},
  };
  const Image dense = hand_made_image();
  const Image sparse = sparse_image();
  for (const Row& row : rows) {
    check(dense, row, row.dense);
    check(sparse, row, row.sparse);
  }
}

// When several faults explain every difference, the first in the order is
// named: blank, partly programmed, halves exchanged, inverted, shifted.
TEST(ChipVerdict, NamesTheFirstInOrderWhenSeveralFit) {
  // Bytes 0x12, 0x34 over and over up to 0x0607, then 0xFF. Blank from
  // 0x0600 on, it is also the image eight bytes early. 0x12 reads 6 bits
  // 1 where it has 0, 0x34 5: 4 * 6 + 4 * 5 = 44.
  Image periodic(2048, 0xFF);
  for (std::size_t a = 0; a < 0x608; ++a) periodic[a] = (a % 2 == 0) ? 0x12 : 0x34;
  const Row partly = {"partly programmed before shifted",
                      programmed_up_to(0x600),
                      "",
                      {"first difference at 0x0600; 8 bytes differ",
                       "0 bits read 0 where the image has 1, 44 read 1 where it has 0",
                       "partly programmed: from 0x0600 on, the chip reads blank (0xFF)"},
                      {}};
  check(periodic, partly, partly.dense);

  // The second half is the first inverted: exchanging the halves inverts,
  // every bit, 8192 of them each way.
  Image mirrored = hand_made_image();
  for (std::size_t a = 0; a < 1024; ++a) mirrored[a + 1024] = static_cast<std::uint8_t>(~mirrored[a]);
  const std::string every_bit = "8192 bits read 0 where the image has 1, 8192 read 1 where it has 0";
  const Row halves = {"halves exchanged before inverted",
                      halves_exchanged,
                      "",
                      {"first difference at 0x0000; 2048 bytes differ", every_bit,
                       "the two 1 KB halves are exchanged, as A10 (pin 19) inverted would do"},
                      {}};
  check(mirrored, halves, halves.dense);

  // 0x55, 0xAA, ...: inverted, it is also the image one byte late.
  Image alternating(2048);
  for (std::size_t a = 0; a < alternating.size(); ++a) alternating[a] = (a % 2 == 0) ? 0x55 : 0xAA;
  const Row inverse = {
      "inverted before shifted",
      inverted,
      "",
      {"first difference at 0x0000; 2048 bytes differ", every_bit, "every bit reads inverted"},
      {}};
  check(alternating, inverse, inverse.dense);
}

// When two stuck lines explain the same reading, neither is named. An image
// whose byte a is 0x10 with bit 0 of a (0x10, 0x11, 0x10, ...) reads as all
// 0x10 both with D0 stuck at 0 and with A0 stuck at 0.
TEST(ChipVerdict, NamesNoLineWhenMoreThanOneFits) {
  Image expected(2048);
  for (std::size_t a = 0; a < expected.size(); ++a) expected[a] = static_cast<std::uint8_t>(0x10 | (a & 1));
  EXPECT_EQ(chip_verdict(expected, Image(2048, 0x10)),
            "no guess: more than one stuck line fits (D0 at 0 (pin 9), A0 at 0 (pin 8))");
}

// A 4096-byte read whose first half is neither the second nor the image
// expected is refused, with what its size means.
TEST(WideRead, SaysWhatTheSizeMeansWhenTheFirstHalfIsNotTheChip) {
  const Image expected = hand_made_image();
  Image read = data_line(3, 0)(expected);
  read.insert(read.end(), 2048, 0xFF);
  std::string why;
  EXPECT_FALSE(first_half_stands_for_chip(read, expected, &why));
  EXPECT_EQ(
      why,
      "as a 2732 (4 KB) read gives: its halves differ, and the first isn't the other file's image; read "
      "the chip as a 2716 (2 KB)");
  EXPECT_FALSE(first_half_stands_for_chip(read, {}, &why));
  EXPECT_EQ(why,
            "as a 2732 (4 KB) read gives: its halves differ, and there is no image to compare the first "
            "with; read the chip as a 2716 (2 KB)");
}

// The ranges of differing bytes: the blank chip's eight (around the eight
// bytes that hold 0xFF in the image too), and the ranges past the eighth
// counted.
TEST(DifferingRanges, NameEachRangeAndCountTheRest) {
  const Image expected = hand_made_image();
  EXPECT_EQ(range_lines(differing_ranges(expected, blank(expected)), ranges_shown),
            (std::vector<std::string>{"0x0001-0x00FE: 254 bytes differ", "0x0100-0x0314: 533 bytes differ",
                                      "0x0316-0x03E9: 212 bytes differ", "0x03EB-0x053E: 340 bytes differ",
                                      "0x0540-0x05BF: 128 bytes differ", "0x05C1-0x0629: 105 bytes differ",
                                      "0x062B-0x06D4: 170 bytes differ", "0x06D6-0x07FF: 298 bytes differ"}));
  // A7 stuck at 0: 0x0080-0x00FF, 0x0180-0x01FF, ...: eight ranges of 128.
  EXPECT_EQ(range_lines(differing_ranges(expected, address_line(7, 0)(expected)), 2),
            (std::vector<std::string>{"0x0080-0x00FF: 128 bytes differ", "0x0180-0x01FF: 128 bytes differ",
                                      "and 6 more ranges (-l lists every byte)"}));
  // A9 stuck at 0: 0x0200-0x03FF and 0x0600-0x07FF, the second counted.
  EXPECT_EQ(range_lines(differing_ranges(expected, address_line(9, 0)(expected)), 1),
            (std::vector<std::string>{"0x0200-0x03FF: 512 bytes differ",
                                      "and 1 more range (-l lists every byte)"}));
  Image one = expected;
  one[100] ^= 0x08;
  EXPECT_EQ(range_lines(differing_ranges(expected, one), ranges_shown),
            (std::vector<std::string>{"0x0064: 1 byte differs"}));
  EXPECT_TRUE(differing_ranges(expected, expected).empty());
}

}  // namespace
}  // namespace bitloom
