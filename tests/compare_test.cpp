#include "image/compare.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;
using Image = std::vector<std::uint8_t>;

// A hand-made image whose digits vary in every lane, so that no bit is the
// same throughout and no two halves, quarters or neighbours match.
Image varied_image() {
  Image image(2048);
  image[0] = 0xFF;
  for (std::size_t a = 1; a < image.size(); ++a) {
    image[a] = static_cast<std::uint8_t>((a * 151 + (a >> 4) * 29 + 0x5C) ^ (a >> 7));
  }
  return image;
}

// The chip's faults, made by hand from the image: a data line that always
// reads `value`, and an address line that always carries `value`.
std::function<Image(Image)> data_line(unsigned line, unsigned value) {
  return [=](Image image) {
    for (std::uint8_t& byte : image) {
      byte = static_cast<std::uint8_t>((byte & ~(1u << line)) | (value << line));
    }
    return image;
  };
}

std::function<Image(Image)> address_line(unsigned line, unsigned value) {
  return [=](const Image& image) {
    Image found(image.size());
    const std::size_t mask = std::size_t{1} << line;
    for (std::size_t a = 0; a < image.size(); ++a) found[a] = image[value != 0 ? (a | mask) : (a & ~mask)];
    return found;
  };
}

TEST(StuckLineVerdict, NamesTheLineThatExplainsEveryDifference) {
  struct Case {
    std::string what;
    std::function<Image(Image)> corrupt;
    std::string verdict;
  };
  const std::vector<Case> cases = {
      {"D0 at 0", data_line(0, 0), "data line D0 looks stuck at 0"},
      {"D0 at 1", data_line(0, 1), "data line D0 looks stuck at 1"},
      {"D1 at 0", data_line(1, 0), "data line D1 looks stuck at 0"},
      {"D1 at 1", data_line(1, 1), "data line D1 looks stuck at 1"},
      {"D2 at 0", data_line(2, 0), "data line D2 looks stuck at 0"},
      {"D2 at 1", data_line(2, 1), "data line D2 looks stuck at 1"},
      {"D3 at 0", data_line(3, 0), "data line D3 looks stuck at 0"},
      {"D3 at 1", data_line(3, 1), "data line D3 looks stuck at 1"},
      {"D4 at 0", data_line(4, 0), "data line D4 looks stuck at 0"},
      {"D4 at 1", data_line(4, 1), "data line D4 looks stuck at 1"},
      {"D5 at 0", data_line(5, 0), "data line D5 looks stuck at 0"},
      {"D5 at 1", data_line(5, 1), "data line D5 looks stuck at 1"},
      {"D6 at 0", data_line(6, 0), "data line D6 looks stuck at 0"},
      {"D6 at 1", data_line(6, 1), "data line D6 looks stuck at 1"},
      {"D7 at 0", data_line(7, 0), "data line D7 looks stuck at 0"},
      {"D7 at 1", data_line(7, 1), "data line D7 looks stuck at 1"},
      {"A0 at 0", address_line(0, 0), "the image reads as if A0 were stuck at 0"},
      {"A0 at 1", address_line(0, 1), "the image reads as if A0 were stuck at 1"},
      {"A1 at 0", address_line(1, 0), "the image reads as if A1 were stuck at 0"},
      {"A1 at 1", address_line(1, 1), "the image reads as if A1 were stuck at 1"},
      {"A2 at 0", address_line(2, 0), "the image reads as if A2 were stuck at 0"},
      {"A2 at 1", address_line(2, 1), "the image reads as if A2 were stuck at 1"},
      {"A3 at 0", address_line(3, 0), "the image reads as if A3 were stuck at 0"},
      {"A3 at 1", address_line(3, 1), "the image reads as if A3 were stuck at 1"},
      {"A4 at 0", address_line(4, 0), "the image reads as if A4 were stuck at 0"},
      {"A4 at 1", address_line(4, 1), "the image reads as if A4 were stuck at 1"},
      {"A5 at 0", address_line(5, 0), "the image reads as if A5 were stuck at 0"},
      {"A5 at 1", address_line(5, 1), "the image reads as if A5 were stuck at 1"},
      {"A6 at 0", address_line(6, 0), "the image reads as if A6 were stuck at 0"},
      {"A6 at 1", address_line(6, 1), "the image reads as if A6 were stuck at 1"},
      {"A7 at 0", address_line(7, 0), "the image reads as if A7 were stuck at 0"},
      {"A7 at 1", address_line(7, 1), "the image reads as if A7 were stuck at 1"},
      {"A8 at 0", address_line(8, 0), "the image reads as if A8 were stuck at 0"},
      {"A8 at 1", address_line(8, 1), "the image reads as if A8 were stuck at 1"},
      {"A9 at 0", address_line(9, 0), "the image reads as if A9 were stuck at 0"},
      {"A9 at 1", address_line(9, 1), "the image reads as if A9 were stuck at 1"},
      {"A10 at 0", address_line(10, 0), "the image reads as if A10 were stuck at 0"},
      {"A10 at 1", address_line(10, 1), "the image reads as if A10 were stuck at 1"},
      {"one flipped bit",
       [](Image image) {
         image[100] ^= 0x08;
         return image;
       },
       "no guess: no stuck data or address line explains every difference"},
      {"swapped halves",
       [](const Image& image) {
         Image found(image.begin() + 1024, image.end());
         found.insert(found.end(), image.begin(), image.begin() + 1024);
         return found;
       },
       "no guess: no stuck data or address line explains every difference"},
      {"equal images", [](Image image) { return image; }, ""},
  };
  const Image expected = varied_image();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    const Image found = row.corrupt(expected);
    ASSERT_EQ(found.size(), expected.size());
    EXPECT_EQ(stuck_line_verdict(expected, found), row.verdict);
  }
}

// When two lines explain the same reading, neither is named. An image
// whose byte a holds bit 0 of a (0x00, 0x01, 0x00, ...) reads as all 0x00
// both with D0 stuck at 0 and with A0 stuck at 0.
TEST(StuckLineVerdict, NamesNoLineWhenMoreThanOneFits) {
  Image expected(2048);
  for (std::size_t a = 0; a < expected.size(); ++a) expected[a] = static_cast<std::uint8_t>(a & 1);
  const Image found(2048, 0x00);
  EXPECT_EQ(stuck_line_verdict(expected, found),
            "no guess: more than one stuck line fits (D0 at 0, A0 at 0)");
}

// Two banks; Bank0 Digit1 = (0x01, 0x80), every other digit empty: 0xFF at
// offsets 0, 1 and 16, 0xFE elsewhere in Bank0, 0xFF throughout Bank1.
Image worked_image() {
  Image image(2048, 0xFF);
  for (std::size_t a = 2; a < 1024; ++a) image[a] = a == 16 ? 0xFF : 0xFE;
  return image;
}

TEST(LaneDifferences, NameBankDigitItemsAndBytes) {
  struct Case {
    std::string what;
    std::function<void(Image&)> corrupt;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      // offset 9 is slice 8: bit 0 of item 1 (from 0), so item 2 from 1
      {"one bit of Bank0 Digit1",
       [](Image& image) { image[9] = 0xFF; },
       {"Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x80, found 0x81"}},
      // offset 1 is bit 0 of the first item of every lane
      {"the first slice",
       [](Image& image) { image[1] = 0x00; },
       {"Bank0 Digit0 (key Digit1): item 1 differs; item 1 expected 0x01, found 0x00",
        "Bank0 Digit1 (key Digit2): item 1 differs; item 1 expected 0xFF, found 0xFE",
        "Bank0 Digit2 (key Digit3): item 1 differs; item 1 expected 0xFF, found 0xFE",
        "Bank0 Digit3 (key Digit4): item 1 differs; item 1 expected 0xFF, found 0xFE",
        "Bank0 Digit4 (key Digit5): item 1 differs; item 1 expected 0xFF, found 0xFE",
        "Bank0 Digit5 (key Digit6): item 1 differs; item 1 expected 0xFF, found 0xFE",
        "Bank0 Digit6 (key Digit7): item 1 differs; item 1 expected 0xFF, found 0xFE",
        "Bank0 Digit7 (key Digit8): item 1 differs; item 1 expected 0xFF, found 0xFE"}},
      // an empty lane reads 0xFF items, the last 0x7F: its bit 7 has no slice
      {"Bank1 Digit8 cleared",
       [](Image& image) {
         for (std::size_t a = 1025; a < 2048; ++a) image[a] = 0x7F;
       },
       {"Bank1 Digit7 (key Digit8): items 1 to 128 differ; item 1 expected 0xFF, found 0x00"}},
      {"Bank1's lead byte", [](Image& image) { image[1024] = 0xFE; }, {}},
  };
  const PackMode two{{"Bank0", "Bank1"}, 128};
  const Image expected = worked_image();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    Image found = expected;
    row.corrupt(found);
    std::vector<std::string> lines;
    for (const LaneDifference& lane : lane_differences(expected, found, two)) {
      lines.push_back(lane_difference_text(lane));
    }
    EXPECT_EQ(lines, row.lines);
  }
}

TEST(LeadDifferences, AtOffsetZeroAndAtTheSecondBank) {
  Image found = worked_image();
  found[0] = 0x7F;
  found[1024] = 0xFE;
  const Image expected = worked_image();
  const std::vector<LeadDifference> two =
      lead_differences(expected, found, PackMode{{"Bank0", "Bank1"}, 128});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].offset, 0u);
  EXPECT_EQ(two[0].found, 0x7F);
  EXPECT_EQ(two[1].offset, 1024u);
  EXPECT_EQ(two[1].found, 0xFE);
  // With one bank, offset 1024 is a slice like any other.
  EXPECT_EQ(lead_differences(expected, found, PackMode{{"Bank0"}, 256}).size(), 1u);
}

// --- the built binary ---

const std::string cmp_binary = BITLOOM_CMP_BINARY;
const std::string usage = "usage: bitloom-cmp [-h] [-p [MODE]] FILE1 [FILE2]\n";

// The worked image's data file, the image, and a read-back with Bank0
// Digit1's second item changed from 0x80 to 0x81.
struct CmpFolder {
  TempDir dir;
  CmpFolder() {
    write_file(dir.path / "clock.ini", "[Main]\npack = bank0 bank1\n[Bank0]\nDigit1 = (0x01, 0x80)\n");
    const Image image = worked_image();
    write_file(dir.path / "rom.bin", std::string(image.begin(), image.end()));
    write_file(dir.path / "-rom.bin", std::string(image.begin(), image.end()));
    Image read_back = image;
    read_back[9] = 0xFF;
    write_file(dir.path / "back.bin", std::string(read_back.begin(), read_back.end()));
    write_file(dir.path / "short.bin", "abc");
    write_file(dir.path / "bad.ini", "[Main]\npack = bank0\n[Bank0]\nDigit1 = (0x1G)\n");
  }
};

TEST(CmpBinary, StatusesAndWhatItSays) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"rom.bin", "rom.bin"}, 0, "", ""},
      {{"clock.ini", "rom.bin"}, 0, "", ""},
      {{"rom.bin", "clock.ini"}, 0, "", ""},
      {{"clock.ini", "back.bin"},
       1,
       "Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x80, found 0x81\n"
       "no guess: no stuck data or address line explains every difference\n",
       ""},
      // sum of 3 * 0xFF + 1021 * 0xFE + 1024 * 0xFF = 521219 = 0x7F403
      {{"rom.bin"},
       0,
       "rom.bin: bank0 and bank1, 128 bytes per digit (two banks assumed: both halves begin with 0xFF)\n"
       "   Bank0, Digit0 (key Digit1) - 2 bytes\n   Bank0, Digit1 (key Digit2) - 0 bytes\n"
       "   Bank0, Digit2 (key Digit3) - 0 bytes\n   Bank0, Digit3 (key Digit4) - 0 bytes\n"
       "   Bank0, Digit4 (key Digit5) - 0 bytes\n   Bank0, Digit5 (key Digit6) - 0 bytes\n"
       "   Bank0, Digit6 (key Digit7) - 0 bytes\n   Bank0, Digit7 (key Digit8) - 0 bytes\n"
       "   Bank1, Digit0 (key Digit1) - 0 bytes\n   Bank1, Digit1 (key Digit2) - 0 bytes\n"
       "   Bank1, Digit2 (key Digit3) - 0 bytes\n   Bank1, Digit3 (key Digit4) - 0 bytes\n"
       "   Bank1, Digit4 (key Digit5) - 0 bytes\n   Bank1, Digit5 (key Digit6) - 0 bytes\n"
       "   Bank1, Digit6 (key Digit7) - 0 bytes\n   Bank1, Digit7 (key Digit8) - 0 bytes\n"
       "sum8 0x03, sum16 0xF403, sum32 0x0007F403, CRC-32 0xF2DA5FC9\n",
       ""},
      {{"short.bin", "rom.bin"},
       2,
       "",
       "bitloom-cmp: short.bin: error: holds 3 bytes; a ROM image holds exactly 2048, and an LPC data file "
       "has a [Main] header\n"},
      {{"rom.bin", "nope.bin"}, 2, "", "bitloom-cmp: nope.bin: error: No such file or directory\n"},
      {{"bad.ini", "rom.bin"},
       2,
       "",
       "bad.ini:4:11: error: Bank0 Digit1: '0x1G' is not a number; an item is a whole number such as 12, -3, "
       "0x1F, 0o17 or 0b101\n"
       "bitloom-cmp: bad.ini: error: the LPC data file can't be packed: Bank0 Digit1 (line 4): '0x1G' is not "
       "a number\n"},
      {{}, 2, "", usage + "bitloom-cmp: error: the following arguments are required: FILE1\n"},
      {{"a", "b", "c"}, 2, "", usage + "bitloom-cmp: error: unrecognized arguments: c\n"},
      {{"-", "-"}, 2, "", usage + "bitloom-cmp: error: standard input (-) can be read only once\n"},
      {{"-x", "rom.bin"}, 2, "", usage + "bitloom-cmp: error: unrecognized arguments: -x\n"},
      // After "--" a word that begins with '-' is a file.
      {{"--", "-rom.bin", "rom.bin"}, 0, "", ""},
      {{"rom.bin", "--", "-rom.bin"}, 0, "", ""},
      {{"-x", "--", "-rom.bin"}, 2, "", usage + "bitloom-cmp: error: unrecognized arguments: -x\n"},
      {{"--", "-y.bin"}, 2, "", "bitloom-cmp: -y.bin: error: No such file or directory\n"},
      {{"-p", "bank2", "rom.bin"},
       2,
       "",
       usage + "bitloom-cmp: error: argument -p/--pack: 'bank2' names no bank; use bank0, bank1 or \"bank0 "
               "bank1\"\n"},
  };
  for (const Case& row : cases) {
    std::string joined;
    for (const std::string& a : row.args) joined += "[" + a + "] ";
    SCOPED_TRACE(joined);
    CmpFolder folder;
    const Outcome result = run_in(folder.dir.path, row.args, {.binary = cmp_binary});
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
  }
}

TEST(CmpBinary, ReadsStandardInput) {
  CmpFolder folder;
  const Outcome result =
      run_in(folder.dir.path, {"clock.ini", "-"},
             {.binary = cmp_binary, .stdin_path = (folder.dir.path / "back.bin").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x80, found 0x81\n"
            "no guess: no stuck data or address line explains every difference\n");
}

}  // namespace
}  // namespace bitloom
