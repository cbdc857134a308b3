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

struct Row {
  std::string what;
  Corruption corrupt;
  std::string note;  // a 2732's read: what first_half_stands_for_chip says
  std::string first_difference;
  std::string verdict;
};

// What bitloom-cmp makes of `found` against `expected`: the note on a
// 2732's read, the address line and the verdict.
void check(const Image& expected, const Row& row) {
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
  EXPECT_EQ(ranges.empty() ? "" : difference_count_text(ranges), row.first_difference);
  EXPECT_EQ(chip_verdict(expected, found), row.verdict);
}

const std::string halves_same =
    "as a 2732 (4 KB) read gives: its two halves are the same, and the first 2048 bytes are compared";

TEST(ChipVerdict, NamesTheFaultThatExplainsEveryDifference) {
  const std::string every_half = "; 1024 bytes differ";
  const std::vector<Row> rows = {
      // Every byte but the eight that hold 0xFF anyway; the chip also reads
      // "partly programmed from 0x0001", but blank comes first.
      {"blank", blank, "", "first difference at 0x0001; 2040 bytes differ",
       "the chip reads blank (0xFF throughout): not programmed, or erased"},
      // 0x062A and 0x06D5 hold 0xFF in the image too.
      {"programmed up to 0x0600", programmed_up_to(0x600), "", "first difference at 0x0600; 510 bytes differ",
       "partly programmed: from 0x0600 on, the chip reads blank (0xFF)"},
      // 0x0600 holds 0xFF ^ 0x2A ^ 0x54 = 0x81; its low bits still unwritten
      // (0x8F), the chip is not blank from the first difference on.
      {"programmed up to 0x0600, that byte half written",
       [](const Image& image) {
         Image found = programmed_up_to(0x600)(image);
         found[0x600] = static_cast<std::uint8_t>(image[0x600] | 0x0F);
         return found;
       },
       "", "first difference at 0x0600; 510 bytes differ",
       "no guess: no fault that bitloom-cmp knows explains every difference"},
      {"a 2716 read as a 2732, A11 not wired", read_as_2732(unchanged, unchanged), halves_same, "", ""},
      {"a 2716's image in a 2732's first half", read_as_2732(unchanged, blank),
       "as a 2732 (4 KB) read gives: its first 2048 bytes are the other file's image, and only they are "
       "compared",
       "", ""},
      {"a blank chip read as a 2732", read_as_2732(blank, blank), halves_same,
       "first difference at 0x0001; 2040 bytes differ",
       "the chip reads blank (0xFF throughout): not programmed, or erased"},
      {"a 2732's read of a chip with D3 stuck at 0", read_as_2732(data_line(3, 0), data_line(3, 0)),
       halves_same, "first difference at 0x0000" + every_half, "data line D3 looks stuck at 0"},
      {"halves exchanged",
       [](const Image& image) {
         Image found(image.begin() + 1024, image.end());
         found.insert(found.end(), image.begin(), image.begin() + 1024);
         return found;
       },
       "", "first difference at 0x0000; 2048 bytes differ",
       "the two 1 KB halves are exchanged, as A10 inverted would do"},
      {"every bit inverted",
       [](Image image) {
         for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(~byte);
         return image;
       },
       "", "first difference at 0x0000; 2048 bytes differ", "every bit reads inverted"},
      // Neighbours differ by the XOR of patterns 0 to t, for an address that
      // ends in t zero bits; patterns 0 to 7 cancel, so 0x0080, 0x0180, ...,
      // 0x0780 read right, and 0x0000 holds 0xFF in both.
      {"loaded one byte late", shifted(1, 0xFF), "", "first difference at 0x0001; 2039 bytes differ",
       "shifted: the image reads 1 byte late (the chip's 0x0001 holds the image's 0x0000; 0x0000 holds "
       "0xFF)"},
      // Patterns 4 to 4 + t never cancel: every byte from 0x0010 on differs.
      {"loaded 16 bytes late", shifted(16, 0xFF), "", "first difference at 0x0001; 2047 bytes differ",
       "shifted: the image reads 16 bytes late (the chip's 0x0010 holds the image's 0x0000; 0x0000-0x000F "
       "hold 0xFF)"},
      // Patterns 4 to 4 + t never cancel, and the image holds 0x00 only at
      // 0x0055, 0x00AA, 0x0340, 0x03BF, 0x056A, 0x0595, 0x067F and 0x0680.
      {"loaded 16 bytes early, the rest 0x00", shifted(-16, 0x00), "",
       "first difference at 0x0000; 2048 bytes differ",
       "shifted: the image reads 16 bytes early (the chip's 0x0000 holds the image's 0x0010; 0x07F0-0x07FF "
       "hold 0x00)"},
      // A shift of half the chip is never named. Below 0x0400 only 0x0000,
      // 0x00FF, 0x0315 and 0x03EA hold 0xFF; above it each byte is XORed
      // with pattern 10.
      {"loaded 1024 bytes late", shifted(1024, 0xFF), "", "first difference at 0x0001; 2044 bytes differ",
       "no guess: no fault that bitloom-cmp knows explains every difference"},
      // A shift leaves the bytes it doesn't reach one value, as a
      // programmer's buffer fill does; here they hold the image's own.
      {"16 bytes late over the image's own first 16",
       [](const Image& image) {
         Image found = shifted(16, 0xFF)(image);
         std::copy(image.begin(), image.begin() + 16, found.begin());
         return found;
       },
       "", "first difference at 0x0010; 2032 bytes differ",
       "no guess: no fault that bitloom-cmp knows explains every difference"},
      {"D0 at 0", data_line(0, 0), "", "first difference at 0x0000" + every_half,
       "data line D0 looks stuck at 0"},
      {"D0 at 1", data_line(0, 1), "", "first difference at 0x0001" + every_half,
       "data line D0 looks stuck at 1"},
      {"D1 at 0", data_line(1, 0), "", "first difference at 0x0000" + every_half,
       "data line D1 looks stuck at 0"},
      {"D1 at 1", data_line(1, 1), "", "first difference at 0x0001" + every_half,
       "data line D1 looks stuck at 1"},
      {"D2 at 0", data_line(2, 0), "", "first difference at 0x0000" + every_half,
       "data line D2 looks stuck at 0"},
      {"D2 at 1", data_line(2, 1), "", "first difference at 0x0002" + every_half,
       "data line D2 looks stuck at 1"},
      {"D3 at 0", data_line(3, 0), "", "first difference at 0x0000" + every_half,
       "data line D3 looks stuck at 0"},
      {"D3 at 1", data_line(3, 1), "", "first difference at 0x0004" + every_half,
       "data line D3 looks stuck at 1"},
      {"D4 at 0", data_line(4, 0), "", "first difference at 0x0000" + every_half,
       "data line D4 looks stuck at 0"},
      {"D4 at 1", data_line(4, 1), "", "first difference at 0x0008" + every_half,
       "data line D4 looks stuck at 1"},
      {"D5 at 0", data_line(5, 0), "", "first difference at 0x0000" + every_half,
       "data line D5 looks stuck at 0"},
      {"D5 at 1", data_line(5, 1), "", "first difference at 0x0010" + every_half,
       "data line D5 looks stuck at 1"},
      {"D6 at 0", data_line(6, 0), "", "first difference at 0x0000" + every_half,
       "data line D6 looks stuck at 0"},
      {"D6 at 1", data_line(6, 1), "", "first difference at 0x0020" + every_half,
       "data line D6 looks stuck at 1"},
      {"D7 at 0", data_line(7, 0), "", "first difference at 0x0000" + every_half,
       "data line D7 looks stuck at 0"},
      {"D7 at 1", data_line(7, 1), "", "first difference at 0x0040" + every_half,
       "data line D7 looks stuck at 1"},
      {"A0 at 0", address_line(0, 0), "", "first difference at 0x0001" + every_half,
       "the image reads as if A0 were stuck at 0"},
      {"A0 at 1", address_line(0, 1), "", "first difference at 0x0000" + every_half,
       "the image reads as if A0 were stuck at 1"},
      {"A1 at 0", address_line(1, 0), "", "first difference at 0x0002" + every_half,
       "the image reads as if A1 were stuck at 0"},
      {"A1 at 1", address_line(1, 1), "", "first difference at 0x0000" + every_half,
       "the image reads as if A1 were stuck at 1"},
      {"A2 at 0", address_line(2, 0), "", "first difference at 0x0004" + every_half,
       "the image reads as if A2 were stuck at 0"},
      {"A2 at 1", address_line(2, 1), "", "first difference at 0x0000" + every_half,
       "the image reads as if A2 were stuck at 1"},
      {"A3 at 0", address_line(3, 0), "", "first difference at 0x0008" + every_half,
       "the image reads as if A3 were stuck at 0"},
      {"A3 at 1", address_line(3, 1), "", "first difference at 0x0000" + every_half,
       "the image reads as if A3 were stuck at 1"},
      {"A4 at 0", address_line(4, 0), "", "first difference at 0x0010" + every_half,
       "the image reads as if A4 were stuck at 0"},
      {"A4 at 1", address_line(4, 1), "", "first difference at 0x0000" + every_half,
       "the image reads as if A4 were stuck at 1"},
      {"A5 at 0", address_line(5, 0), "", "first difference at 0x0020" + every_half,
       "the image reads as if A5 were stuck at 0"},
      {"A5 at 1", address_line(5, 1), "", "first difference at 0x0000" + every_half,
       "the image reads as if A5 were stuck at 1"},
      {"A6 at 0", address_line(6, 0), "", "first difference at 0x0040" + every_half,
       "the image reads as if A6 were stuck at 0"},
      {"A6 at 1", address_line(6, 1), "", "first difference at 0x0000" + every_half,
       "the image reads as if A6 were stuck at 1"},
      {"A7 at 0", address_line(7, 0), "", "first difference at 0x0080" + every_half,
       "the image reads as if A7 were stuck at 0"},
      {"A7 at 1", address_line(7, 1), "", "first difference at 0x0000" + every_half,
       "the image reads as if A7 were stuck at 1"},
      {"A8 at 0", address_line(8, 0), "", "first difference at 0x0100" + every_half,
       "the image reads as if A8 were stuck at 0"},
      {"A8 at 1", address_line(8, 1), "", "first difference at 0x0000" + every_half,
       "the image reads as if A8 were stuck at 1"},
      {"A9 at 0", address_line(9, 0), "", "first difference at 0x0200" + every_half,
       "the image reads as if A9 were stuck at 0"},
      {"A9 at 1", address_line(9, 1), "", "first difference at 0x0000" + every_half,
       "the image reads as if A9 were stuck at 1"},
      {"A10 at 0", address_line(10, 0), "", "first difference at 0x0400" + every_half,
       "the image reads as if A10 were stuck at 0"},
      {"A10 at 1", address_line(10, 1), "", "first difference at 0x0000" + every_half,
       "the image reads as if A10 were stuck at 1"},
      // Bits 2 and 5 differ where the address bits of patterns 1, 2, 8 and
      // 10 (bit 2's) and 4, 5 and 9 (bit 5's) have odd parity: first at 0x0002.
      {"D2 and D5 exchanged", data_lines_exchanged(2, 5), "", "first difference at 0x0002" + every_half,
       "data lines D2 and D5 look exchanged"},
      {"D0 and D7 exchanged", data_lines_exchanged(0, 7), "", "first difference at 0x0001" + every_half,
       "data lines D0 and D7 look exchanged"},
      // Wherever A3 and A9 differ: first at 0x0008.
      {"A3 and A9 exchanged", address_lines_exchanged(3, 9), "", "first difference at 0x0008" + every_half,
       "the image reads as if A3 and A9 were exchanged"},
      {"A0 and A1 exchanged", address_lines_exchanged(0, 1), "", "first difference at 0x0001" + every_half,
       "the image reads as if A0 and A1 were exchanged"},
      {"one flipped bit",
       [](Image image) {
         image[100] ^= 0x08;
         return image;
       },
       "", "first difference at 0x0064; 1 byte differs",
       "no guess: no fault that bitloom-cmp knows explains every difference"},
      // Bits 3 and 5 are parities of different address bits, so each pair
      // of values comes in 512 bytes; only bit 3 at 0 with bit 5 at 1 reads right.
      {"two faults at once: D3 stuck at 0 and D5 at 1",
       [](const Image& image) { return data_line(3, 0)(data_line(5, 1)(image)); }, "",
       "first difference at 0x0000; 1536 bytes differ",
       "no guess: no fault that bitloom-cmp knows explains every difference"},
      {"equal images", unchanged, "", "", ""},
  };
  const Image expected = hand_made_image();
  for (const Row& row : rows) check(expected, row);
}

// When several faults explain every difference, the first in the order is
// named: blank, partly programmed, halves exchanged, inverted, shifted.
TEST(ChipVerdict, NamesTheFirstInOrderWhenSeveralFit) {
  // Bytes 0x12, 0x34 over and over up to 0x0601, then 0xFF. Blank from
  // 0x0600 on, it is also the image two bytes early.
  Image periodic(2048, 0xFF);
  for (std::size_t a = 0; a < 0x602; ++a) periodic[a] = (a % 2 == 0) ? 0x12 : 0x34;
  check(periodic, {"partly programmed before shifted", programmed_up_to(0x600), "",
                   "first difference at 0x0600; 2 bytes differ",
                   "partly programmed: from 0x0600 on, the chip reads blank (0xFF)"});

  // The second half is the first inverted: exchanging the halves inverts.
  Image mirrored = hand_made_image();
  for (std::size_t a = 0; a < 1024; ++a) mirrored[a + 1024] = static_cast<std::uint8_t>(~mirrored[a]);
  check(mirrored, {"halves exchanged before inverted",
                   [](const Image& image) {
                     Image found(image.begin() + 1024, image.end());
                     found.insert(found.end(), image.begin(), image.begin() + 1024);
                     return found;
                   },
                   "", "first difference at 0x0000; 2048 bytes differ",
                   "the two 1 KB halves are exchanged, as A10 inverted would do"});

  // 0x55, 0xAA, ...: inverted, it is also the image one byte late.
  Image alternating(2048);
  for (std::size_t a = 0; a < alternating.size(); ++a) alternating[a] = (a % 2 == 0) ? 0x55 : 0xAA;
  check(alternating, {"inverted before shifted",
                      [](Image image) {
                        for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(~byte);
                        return image;
                      },
                      "", "first difference at 0x0000; 2048 bytes differ", "every bit reads inverted"});
}

// When two stuck lines explain the same reading, neither is named. An image
// whose byte a holds bit 0 of a (0x00, 0x01, 0x00, ...) reads as all 0x00
// both with D0 stuck at 0 and with A0 stuck at 0.
TEST(ChipVerdict, NamesNoLineWhenMoreThanOneFits) {
  Image expected(2048);
  for (std::size_t a = 0; a < expected.size(); ++a) expected[a] = static_cast<std::uint8_t>(a & 1);
  EXPECT_EQ(chip_verdict(expected, Image(2048, 0x00)),
            "no guess: more than one stuck line fits (D0 at 0, A0 at 0)");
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
