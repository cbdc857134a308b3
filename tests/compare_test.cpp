#include "image/compare.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "program_case.h"
#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;
using Image = std::vector<std::uint8_t>;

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

// cmp -l's lines, in hex and with names: the lead byte, a slice with one
// digit's bit, a slice with two.
TEST(ByteDifferenceLines, NameTheBankItemBitAndDigits) {
  const Image expected = worked_image();
  Image found = expected;
  found[0] = 0x7F;
  found[1] = 0xF6;     // bits 0 and 3 of the first slice
  found[1023] = 0xFF;  // Bank0's last slice: bit 6 of item 128
  found[1024] = 0xFE;
  found[1032] = 0xFE;  // Bank1's slice 1031: bit 7 of item 1
  EXPECT_EQ(
      byte_difference_lines(expected, found, PackMode{{"Bank0", "Bank1"}, 128}),
      (std::vector<std::string>{
          "0x0000 0xFF 0x7F Bank0 lead byte: bit 7 reads 0",
          "0x0001 0xFF 0xF6 Bank0 item 1 bit 0: Digit0 (key Digit1) reads 0, Digit3 (key Digit4) reads 0",
          "0x03FF 0xFE 0xFF Bank0 item 128 bit 6: Digit0 (key Digit1) reads 1",
          "0x0400 0xFF 0xFE Bank1 lead byte: bit 0 reads 0",
          "0x0408 0xFF 0xFE Bank1 item 1 bit 7: Digit0 (key Digit1) reads 0"}));
  // One bank: offset 1024 is slice 1023, bit 7 of item 128; offset 1032 is
  // slice 1031, bit 7 of item 129.
  EXPECT_EQ(
      byte_difference_lines(expected, found, PackMode{{"Bank1"}, 256}),
      (std::vector<std::string>{
          "0x0000 0xFF 0x7F Bank1 lead byte: bit 7 reads 0",
          "0x0001 0xFF 0xF6 Bank1 item 1 bit 0: Digit0 (key Digit1) reads 0, Digit3 (key Digit4) reads 0",
          "0x03FF 0xFE 0xFF Bank1 item 128 bit 6: Digit0 (key Digit1) reads 1",
          "0x0400 0xFF 0xFE Bank1 item 128 bit 7: Digit0 (key Digit1) reads 0",
          "0x0408 0xFF 0xFE Bank1 item 129 bit 7: Digit0 (key Digit1) reads 0"}));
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
const std::string usage = "usage: bitloom-cmp [-h] [-p [MODE]] [-l] FILE1 [FILE2]\n";

std::string bytes_of(const Image& image) { return std::string(image.begin(), image.end()); }

// One bank; Digit1 is 127 items of 0 and one of 0x80, the rest empty:
// 0xFF at offset 0, 0xFE throughout, but for 0xFF at offset 1024 (bit 7 of
// item 128), where a second bank's lead would stand.
Image one_bank_image() {
  Image image(2048, 0xFE);
  image[0] = image[1024] = 0xFF;
  return image;
}

// The worked image's data file, the image, and read-backs of it: Bank0
// Digit1's second item changed from 0x80 to 0x81; D3 stuck at 0; offset 0
// with bit 0 flipped; bits 0 and 3 of the first slice cleared; read as a
// 2732. And a one-bank image with 0xFF at offset 1024, with its read-back.
struct CmpFolder {
  TempDir dir;
  CmpFolder() {
    write_file(dir.path / "clock.ini", "[Main]\npack = bank0 bank1\n[Bank0]\nDigit1 = (0x01, 0x80)\n");
    // back.bin's data file, and clock.ini's digit in one bank.
    write_file(dir.path / "back.ini", "[Main]\npack = bank0 bank1\n[Bank0]\nDigit1 = (0x01, 0x81)\n");
    const Image image = worked_image();
    write_file(dir.path / "rom.bin", std::string(image.begin(), image.end()));
    write_file(dir.path / "-rom.bin", std::string(image.begin(), image.end()));
    Image read_back = image;
    read_back[9] = 0xFF;
    write_file(dir.path / "back.bin", std::string(read_back.begin(), read_back.end()));
    write_file(dir.path / "short.bin", "abc");
    write_file(dir.path / "bad.ini", "[Main]\npack = bank0\n[Bank0]\nDigit1 = (0x1G)\n");
    Image d3 = image;
    for (std::uint8_t& byte : d3) byte &= 0xF7;
    write_file(dir.path / "d3.bin", bytes_of(d3));
    Image lead = image;
    lead[0] = 0xFE;
    write_file(dir.path / "lead.bin", bytes_of(lead));
    Image slice = image;
    slice[1] = 0xF6;
    write_file(dir.path / "slice.bin", bytes_of(slice));
    write_file(dir.path / "rom4k.bin", bytes_of(image) + bytes_of(image));
    write_file(dir.path / "back4k.bin", bytes_of(read_back) + std::string(2048, '\0'));
    write_file(dir.path / "one.bin", bytes_of(one_bank_image()));
    Image one_back = one_bank_image();
    one_back[1500] = 0xFF;
    write_file(dir.path / "one_back.bin", bytes_of(one_back));
    write_file(dir.path / "clock0.ini", "[Main]\npack = bank0\n[Bank0]\nDigit1 = (0x01, 0x80)\n");
    write_file(dir.path / "clock2.ini", "[Main]\npack = bank0 bank1\n[Bank0]\nDigit1 = (0x01, 0x81)\n");
    // One bank, Digit1 = 0x01: 0xFF at 0 and 1, then 0xFE; now 0x02.
    write_file(dir.path / "now.ini", "[Main]\npack = bank0\n[Bank0]\nDigit1 = 0x02\n");
    Image before(2048, 0xFE);
    before[0] = before[1] = 0xFF;
    write_file(dir.path / "before.bin", bytes_of(before));
    write_file(dir.path / "blank.bin", std::string(2048, '\xFF'));
    write_file(dir.path / "zeros.bin", std::string(2048, '\0'));
    write_file(dir.path / "noise.bin", std::string(2048, '\x5A'));
  }
};

// The digit lines of the worked image's summary.
const std::string worked_digits =
    "   Bank0, Digit0 (key Digit1) - 2 bytes\n   Bank0, Digit1 (key Digit2) - 0 bytes\n"
    "   Bank0, Digit2 (key Digit3) - 0 bytes\n   Bank0, Digit3 (key Digit4) - 0 bytes\n"
    "   Bank0, Digit4 (key Digit5) - 0 bytes\n   Bank0, Digit5 (key Digit6) - 0 bytes\n"
    "   Bank0, Digit6 (key Digit7) - 0 bytes\n   Bank0, Digit7 (key Digit8) - 0 bytes\n"
    "   Bank1, Digit0 (key Digit1) - 0 bytes\n   Bank1, Digit1 (key Digit2) - 0 bytes\n"
    "   Bank1, Digit2 (key Digit3) - 0 bytes\n   Bank1, Digit3 (key Digit4) - 0 bytes\n"
    "   Bank1, Digit4 (key Digit5) - 0 bytes\n   Bank1, Digit5 (key Digit6) - 0 bytes\n"
    "   Bank1, Digit6 (key Digit7) - 0 bytes\n   Bank1, Digit7 (key Digit8) - 0 bytes\n";

TEST(CmpBinary, StatusesAndWhatItSays) {
  const ProgramCase cases[] = {
      {{"rom.bin", "rom.bin"}, 0, "", ""},
      {{"clock.ini", "rom.bin"}, 0, "", ""},
      {{"rom.bin", "clock.ini"}, 0, "", ""},
      {{"clock.ini", "back.bin"},
       1,
       "first difference at 0x0009; 1 byte differs\n"
       "0 bits read 0 where the image has 1, 1 read 1 where it has 0\n"
       "0x0009: 1 byte differs\n"
       "Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x80, found 0x81\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0009 bit 0 reads 1 where "
       "the image has 0; a few bad bits explain that\n",
       ""},
      {{"-l", "clock.ini", "back.bin"},
       1,
       "first difference at 0x0009; 1 byte differs\n"
       "0 bits read 0 where the image has 1, 1 read 1 where it has 0\n"
       "0x0009 0xFE 0xFF Bank0 item 2 bit 0: Digit0 (key Digit1) reads 1\n"
       "Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x80, found 0x81\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0009 bit 0 reads 1 where "
       "the image has 0; a few bad bits explain that\n",
       ""},
      {{"--list", "clock.ini", "slice.bin"},
       1,
       "first difference at 0x0001; 1 byte differs\n"
       "2 bits read 0 where the image has 1, 0 read 1 where it has 0\n"
       "0x0001 0xFF 0xF6 Bank0 item 1 bit 0: Digit0 (key Digit1) reads 0, Digit3 (key Digit4) reads 0\n"
       "Bank0 Digit0 (key Digit1): item 1 differs; item 1 expected 0x01, found 0x00\n"
       "Bank0 Digit3 (key Digit4): item 1 differs; item 1 expected 0xFF, found 0xFE\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0001 bits 0 and 3 read 0 "
       "where the image has 1; a few bad bits explain that\n",
       ""},
      // Every byte of the worked image has bit 3 set. A data file is what
      // is expected in either place, and the verdict speaks of the chip.
      {{"clock.ini", "d3.bin"},
       1,
       "first difference at 0x0000; 2048 bytes differ\n"
       "2048 bits read 0 where the image has 1, 0 read 1 where it has 0\n"
       "0x0000-0x07FF: 2048 bytes differ\n"
       "offset 0 (lead byte): expected 0xFF, found 0xF7\n"
       "offset 1024 (lead byte): expected 0xFF, found 0xF7\n"
       "Bank0 Digit3 (key Digit4): items 1 to 128 differ; item 1 expected 0xFF, found 0x00\n"
       "Bank1 Digit3 (key Digit4): items 1 to 128 differ; item 1 expected 0xFF, found 0x00\n"
       "data line D3 (pin 13) looks stuck at 0\n",
       ""},
      {{"d3.bin", "clock.ini"},
       1,
       "clock.ini is the LPC data file, so it is what is expected, and d3.bin what was found\n"
       "first difference at 0x0000; 2048 bytes differ\n"
       "2048 bits read 0 where the image has 1, 0 read 1 where it has 0\n"
       "0x0000-0x07FF: 2048 bytes differ\n"
       "offset 0 (lead byte): expected 0xFF, found 0xF7\n"
       "offset 1024 (lead byte): expected 0xFF, found 0xF7\n"
       "Bank0 Digit3 (key Digit4): items 1 to 128 differ; item 1 expected 0xFF, found 0x00\n"
       "Bank1 Digit3 (key Digit4): items 1 to 128 differ; item 1 expected 0xFF, found 0x00\n"
       "data line D3 (pin 13) looks stuck at 0\n",
       ""},
      // Two images: FILE1 is what is expected, as the man page says.
      {{"-p", "bank0 bank1", "d3.bin", "rom.bin"},
       1,
       "first difference at 0x0000; 2048 bytes differ\n"
       "0 bits read 0 where the image has 1, 2048 read 1 where it has 0\n"
       "0x0000-0x07FF: 2048 bytes differ\n"
       "offset 0 (lead byte): expected 0xF7, found 0xFF\n"
       "offset 1024 (lead byte): expected 0xF7, found 0xFF\n"
       "Bank0 Digit3 (key Digit4): items 1 to 128 differ; item 1 expected 0x00, found 0xFF\n"
       "Bank1 Digit3 (key Digit4): items 1 to 128 differ; item 1 expected 0x00, found 0xFF\n"
       "data line D3 (pin 13) looks stuck at 1\n",
       ""},
      // Two data files: the first is what is expected, and nothing is
      // swapped.
      {{"clock.ini", "clock2.ini"},
       1,
       "first difference at 0x0009; 1 byte differs\n"
       "0 bits read 0 where the image has 1, 1 read 1 where it has 0\n"
       "0x0009: 1 byte differs\n"
       "Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x80, found 0x81\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0009 bit 0 reads 1 where "
       "the image has 0; a few bad bits explain that\n",
       ""},
      // The chip holds the data file's previous version: 0x0001 and 0x0002
      // read each other's byte, which A0 and A1 exchanged would do too, but
      // two bytes are too few to send the user to the socket.
      {{"now.ini", "before.bin"},
       1,
       "first difference at 0x0001; 2 bytes differ\n"
       "1 bit read 0 where the image has 1, 1 read 1 where it has 0\n"
       "0x0001-0x0002: 2 bytes differ\n"
       "Bank0 Digit0 (key Digit1): item 1 differs; item 1 expected 0x02, found 0x01\n"
       "too few differences for a verdict (2 bytes differ; a verdict takes 8): 0x0001 bit 0 reads 1, 0x0002 "
       "bit 0 reads 0 where the image has the other value; a few bad bits explain that; A0 and A1 (pins 8 "
       "and 7) exchanged would fit too\n",
       ""},
      // A guess says so, with its reason: offset 1500 (0x05DC) is Bank1's
      // slice 475, bit 3 of item 60, in two banks; bit 3 of item 188 in one.
      {{"one.bin", "one_back.bin"},
       1,
       "two banks assumed: both halves begin with 0xFF (choose with -p)\n"
       "first difference at 0x05DC; 1 byte differs\n"
       "0 bits read 0 where the image has 1, 1 read 1 where it has 0\n"
       "0x05DC: 1 byte differs\n"
       "Bank1 Digit0 (key Digit1): item 60 differs; item 60 expected 0x00, found 0x08\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x05DC bit 0 reads 1 where "
       "the image has 0; a few bad bits explain that\n",
       ""},
      {{"-p", "bank0", "one.bin", "one_back.bin"},
       1,
       "first difference at 0x05DC; 1 byte differs\n"
       "0 bits read 0 where the image has 1, 1 read 1 where it has 0\n"
       "0x05DC: 1 byte differs\n"
       "Bank0 Digit0 (key Digit1): item 188 differs; item 188 expected 0x00, found 0x08\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x05DC bit 0 reads 1 where "
       "the image has 0; a few bad bits explain that\n",
       ""},
      // -p against a data file's own pack: the file's is used, and said so.
      {{"-p", "bank1", "clock.ini", "back.bin"},
       1,
       "first difference at 0x0009; 1 byte differs\n"
       "0 bits read 0 where the image has 1, 1 read 1 where it has 0\n"
       "0x0009: 1 byte differs\n"
       "Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x80, found 0x81\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0009 bit 0 reads 1 where "
       "the image has 0; a few bad bits explain that\n",
       "bitloom-cmp: clock.ini: warning: -p names bank1, but the LPC data file's pack selects bank0 and "
       "bank1; the file's own is used\n"},
      {{"-p", "bank1", "clock.ini", "rom.bin"},
       0,
       "",
       "bitloom-cmp: clock.ini: warning: -p names bank1, but the LPC data file's pack selects bank0 and "
       "bank1; the file's own is used\n"},
      // The same banks' length, another bank: still a disagreement.
      {{"-p", "bank1", "clock0.ini", "clock0.ini"},
       0,
       "",
       "bitloom-cmp: clock0.ini: warning: -p names bank1, but the LPC data file's pack selects bank0; the "
       "file's own is used\n"},
      {{"-p", "bank0 bank1", "clock.ini", "back.bin"},
       1,
       "first difference at 0x0009; 1 byte differs\n"
       "0 bits read 0 where the image has 1, 1 read 1 where it has 0\n"
       "0x0009: 1 byte differs\n"
       "Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x80, found 0x81\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0009 bit 0 reads 1 where "
       "the image has 0; a few bad bits explain that\n",
       ""},
      {{"-p", "bank1", "clock.ini"},
       0,
       "clock.ini: bank0 and bank1, 128 bytes per digit (from the LPC data file)\n" + worked_digits +
           "sum8 0x03, sum16 0xF403, sum32 0x0007F403, CRC-32 0xF2DA5FC9\n",
       "bitloom-cmp: clock.ini: warning: -p names bank1, but the LPC data file's pack selects bank0 and "
       "bank1; the file's own is used\n"},
      // Two data files: the first is what is expected, as given.
      {{"clock.ini", "back.ini"},
       1,
       "first difference at 0x0009; 1 byte differs\n"
       "0 bits read 0 where the image has 1, 1 read 1 where it has 0\n"
       "0x0009: 1 byte differs\n"
       "Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x80, found 0x81\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0009 bit 0 reads 1 where "
       "the image has 0; a few bad bits explain that\n",
       ""},
      {{"back.ini", "clock.ini"},
       1,
       "first difference at 0x0009; 1 byte differs\n"
       "1 bit read 0 where the image has 1, 0 read 1 where it has 0\n"
       "0x0009: 1 byte differs\n"
       "Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x81, found 0x80\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0009 bit 0 reads 0 where "
       "the image has 1; a few bad bits explain that\n",
       ""},
      // One bad bit in Bank0's lead byte: two banks are the better guess.
      // sum 0x7F403 - 1; CRC-32 from Python's zlib.crc32.
      {{"lead.bin"},
       0,
       "lead.bin: bank0 and bank1, 128 bytes per digit\n"
       "two banks assumed: offset 1024 holds 0xFF, and offset 0 holds 0xFE, one bit from it (choose with "
       "-p)\n" +
           worked_digits + "sum8 0x02, sum16 0xF402, sum32 0x0007F402, CRC-32 0x7A6CE5AA\n",
       ""},
      {{"-l", "clock.ini", "lead.bin"},
       1,
       "first difference at 0x0000; 1 byte differs\n"
       "1 bit read 0 where the image has 1, 0 read 1 where it has 0\n"
       "0x0000 0xFF 0xFE Bank0 lead byte: bit 0 reads 0\n"
       "offset 0 (lead byte): expected 0xFF, found 0xFE\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0000 bit 0 reads 0 where "
       "the image has 1; a few bad bits explain that\n",
       ""},
      // A 2732's read: its first half when the halves are the same, or
      // when it is the image; else what the size means.
      {{"clock.ini", "rom4k.bin"},
       0,
       "rom4k.bin holds 4096 bytes, as a 2732 (4 KB) read gives: its two halves are the same, and the first "
       "2048 bytes are compared\n",
       ""},
      {{"rom4k.bin", "back.bin"},
       1,
       "rom4k.bin holds 4096 bytes, as a 2732 (4 KB) read gives: its two halves are the same, and the first "
       "2048 bytes are compared\n"
       "two banks assumed: both halves begin with 0xFF (choose with -p)\n"
       "first difference at 0x0009; 1 byte differs\n"
       "0 bits read 0 where the image has 1, 1 read 1 where it has 0\n"
       "0x0009: 1 byte differs\n"
       "Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x80, found 0x81\n"
       "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0009 bit 0 reads 1 where "
       "the image has 0; a few bad bits explain that\n",
       ""},
      {{"clock.ini", "back4k.bin"},
       2,
       "",
       "bitloom-cmp: back4k.bin: error: holds 4096 bytes, as a 2732 (4 KB) read gives: its halves differ, "
       "and the first isn't the other file's image; read the chip as a 2716 (2 KB)\n"},
      {{"back4k.bin"},
       2,
       "",
       "bitloom-cmp: back4k.bin: error: holds 4096 bytes, as a 2732 (4 KB) read gives: its halves differ, "
       "and there is no image to compare the first with; read the chip as a 2716 (2 KB)\n"},
      // sum of 3 * 0xFF + 1021 * 0xFE + 1024 * 0xFF = 521219 = 0x7F403
      {{"rom.bin"},
       0,
       "rom.bin: bank0 and bank1, 128 bytes per digit\n"
       "two banks assumed: both halves begin with 0xFF (choose with -p)\n" +
           worked_digits + "sum8 0x03, sum16 0xF403, sum32 0x0007F403, CRC-32 0xF2DA5FC9\n",
       ""},
      {{"rom4k.bin"},
       0,
       "rom4k.bin holds 4096 bytes, as a 2732 (4 KB) read gives: its two halves are the same, and the first "
       "2048 bytes are compared\n"
       "rom4k.bin: bank0 and bank1, 128 bytes per digit\n"
       "two banks assumed: both halves begin with 0xFF (choose with -p)\n" +
           worked_digits + "sum8 0x03, sum16 0xF403, sum32 0x0007F403, CRC-32 0xF2DA5FC9\n",
       ""},
      // One file: what the chip holds, as bitloom-unpack judges it.
      // Checksums of 2048 0xFF: 0x7F800; 2048 0x5A: 0x2D000; CRC-32 from
      // Python's zlib.crc32.
      {{"blank.bin"},
       0,
       "blank.bin: blank: every byte is 0xFF, as an erased chip reads; ready to program\n"
       "sum8 0x00, sum16 0xF800, sum32 0x0007F800, CRC-32 0x3F55D17F\n",
       ""},
      {{"zeros.bin"},
       1,
       "zeros.bin: reads 0x00 throughout, as no bitloom image does: no chip in the socket, the wrong part "
       "chosen in the programmer, or a bad contact\n"
       "sum8 0x00, sum16 0x0000, sum32 0x00000000, CRC-32 0xF1E8BA9E\n",
       ""},
      {{"noise.bin"},
       1,
       "noise.bin: not a bitloom image: Bank0 at offset 0 begins with 0x5A, not 0xFF: no bitloom image has "
       "it in this mode\n"
       "one bank assumed: offset 0 holds 0x5A, not 0xFF (choose with -p)\n"
       "sum8 0x00, sum16 0xD000, sum32 0x0002D000, CRC-32 0x9CC512C3\n",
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
       "bad.ini:4:11: error: [Bank0] Digit1: '0x1G' is not a number; an item is a whole number such as 12, "
       "-3, "
       "0x1F, 0o17 or 0b101\n"
       "bitloom-cmp: bad.ini: error: the LPC data file can't be packed: [Bank0] Digit1 (line 4): '0x1G' is "
       "not "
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
  for (const ProgramCase& row : cases) {
    CmpFolder folder;
    expect_run(row, folder.dir.path, {.binary = cmp_binary});
  }
}

TEST(CmpBinary, ReadsStandardInput) {
  CmpFolder folder;
  const Outcome result =
      run_in(folder.dir.path, {"clock.ini", "-"},
             {.binary = cmp_binary, .stdin_path = (folder.dir.path / "back.bin").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "first difference at 0x0009; 1 byte differs\n"
            "0 bits read 0 where the image has 1, 1 read 1 where it has 0\n"
            "0x0009: 1 byte differs\n"
            "Bank0 Digit0 (key Digit1): item 2 differs; item 2 expected 0x80, found 0x81\n"
            "too few differences for a verdict (1 byte differs; a verdict takes 8): 0x0009 bit 0 reads 1 "
            "where the image has 0; a few bad bits explain that\n");
}

}  // namespace
}  // namespace bitloom
