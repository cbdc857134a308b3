// End-to-end runs of the built binary: report, exit status and image bytes.
#include <gtest/gtest.h>

#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;

std::string digit_lines(const std::string& bank, const std::vector<int>& counts) {
  std::string lines;
  for (std::size_t d = 0; d < counts.size(); ++d) {
    lines += "   " + bank + ", Digit" + std::to_string(d) + " - " + std::to_string(counts[d]) + " bytes\n";
  }
  return lines;
}

std::string byte_range(const std::string& image, std::size_t from, std::size_t to) {
  return image.substr(from, to - from);
}

TEST(Run, PacksTwoBanksWithTheFullReport) {
  TempDir dir;
  write_file(dir.path / "bitloom.ini", "[Main]\npack = bank0 bank1\n[Bank0]\nDigit1 = (0x01, 0x80,)\n");
  const Outcome result = run_in(dir.path, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "Reading: bitloom.ini\n"
            "Converting bank0 and bank1, data length 128 bytes\n" +
                digit_lines("Bank0", {2, 0, 0, 0, 0, 0, 0, 0}) +
                digit_lines("Bank1", {0, 0, 0, 0, 0, 0, 0, 0}) + "Saving to quorvel.bin\n");
  const std::string image = read_file(dir.path / "quorvel.bin");
  ASSERT_EQ(image.size(), 2048u);
  EXPECT_EQ(byte_range(image, 0, 2), "\xFF\xFF");
  EXPECT_EQ(byte_range(image, 2, 16), std::string(14, '\xFE'));
  EXPECT_EQ(image[16], '\xFF');
  EXPECT_EQ(byte_range(image, 17, 1024), std::string(1007, '\xFE'));
  EXPECT_EQ(byte_range(image, 1024, 2048), std::string(1024, '\xFF'));
}

TEST(Run, PacksOneBankAcrossTheWholeRom) {
  TempDir dir;
  write_file(dir.path / "bitloom.ini",
             "[Main]\npack = bank0\n[Bank0]\nDigit1 = (0xFF, 0xFF,)\nDigit3 = (0xA5,)\n");
  const Outcome result = run_in(dir.path, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Reading: bitloom.ini\nConverting bank0, data length 256 bytes\n" +
                            digit_lines("Bank0", {2, 0, 1, 0, 0, 0, 0, 0}) + "Saving to quorvel.bin\n");
  const std::string image = read_file(dir.path / "quorvel.bin");
  ASSERT_EQ(image.size(), 2048u);
  EXPECT_EQ(byte_range(image, 0, 9), "\xFF\xFF\xFB\xFF\xFB\xFB\xFF\xFB\xFF");
  EXPECT_EQ(byte_range(image, 9, 17), std::string(8, '\xFB'));
  EXPECT_EQ(byte_range(image, 17, 2048), std::string(2031, '\xFA'));
}

TEST(Run, SelectsBankOneAloneAndCountsEveryItem) {
  TempDir dir;
  std::string items;
  for (int i = 0; i < 300; ++i) items += "0x00,";
  write_file(dir.path / "bitloom.ini", "[Main]\npack = bank1\n[Bank1]\nDigit2 = " + items + "\n");
  const Outcome result = run_in(dir.path, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Reading: bitloom.ini\nConverting bank1, data length 256 bytes\n" +
                            digit_lines("Bank1", {0, 300, 0, 0, 0, 0, 0, 0}) + "Saving to quorvel.bin\n");
  EXPECT_EQ(result.err, "bitloom.ini:4:1: warning: Bank1 'Digit2' has 300 bytes; only the first 256 fit\n");
  const std::string image = read_file(dir.path / "quorvel.bin");
  EXPECT_EQ(image, "\xFF" + std::string(2047, '\xFD'));
}

// Two banks, Digit1 of Bank0 is 128 items of 0x80 and every other digit
// (0,): offset 8 is 0x01, offset 1023 0x00, and bit 7 of the last item is lost.
TEST(Run, WarnsAboutDataTheImageCannotHold) {
  TempDir dir;
  std::string items;
  for (int i = 0; i < 128; ++i) items += "0x80,\n  ";
  std::string file = "[Main]\npack = bank0 bank1\n[Bank0]\nDigit1 = " + items + "\n";
  for (int d = 2; d <= 8; ++d) file += "Digit" + std::to_string(d) + " = (0,)\n";
  file += "[Bank1]\nDigit5 = 1, 0x1FF, -129, 3\n";
  write_file(dir.path / "bitloom.ini", file);
  const Outcome result = run_in(dir.path, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "bitloom.ini:4:1: warning: Bank0 'Digit1' byte 128 has bit 7 set, but the image has no room "
            "for that last bit\n"
            "bitloom.ini:141:1: warning: Bank1 'Digit5' byte 2 ('0x1FF') is outside -128..255; only its low "
            "eight bits are packed (1 more like it)\n");
  const std::string image = read_file(dir.path / "quorvel.bin");
  ASSERT_EQ(image.size(), 2048u);
  EXPECT_EQ(image[8], '\x01');
  EXPECT_EQ(image[1023], '\x00');
  // Bank1 Digit5 = 1, 0xFF, 0x7F, 3: lane 4 (0x10) over a mask of 0xEF.
  EXPECT_EQ(image[1024], '\xFF');
  EXPECT_EQ(image[1025], '\xFF');       // bit 0 of item 0
  EXPECT_EQ(image[1026], '\xEF');       // bit 1 of item 0
  EXPECT_EQ(image[1024 + 16], '\xFF');  // bit 7 of item 1 (0xFF)
  EXPECT_EQ(image[1024 + 24], '\xEF');  // bit 7 of item 2 (0x7F)
}

struct StopCase {
  const char* what;
  std::string file;
  std::string out;  // after the "Reading: " line
  std::string err;
};

// Every stop prints its Error line last, exits 1 and leaves the old image.
TEST(Run, StopsWithoutTouchingTheImage) {
  const StopCase cases[] = {
      {"empty file", "", "Error: pack option is not defined\n",
       "bitloom.ini: error: no [Main] section; put 'pack = bank0' (or bank1, or bank0 bank1) under a [Main] "
       "header\n"},
      {"lower-case main", "[main]\npack = bank0\n", "Error: pack option is not defined\n",
       "bitloom.ini: error: no [Main] section; put 'pack = bank0' (or bank1, or bank0 bank1) under a [Main] "
       "header\nbitloom.ini:1:1: note: [main] differs only in case from [Main]\n"},
      {"no bank word", "[Main]\npack = Bank0\n", "Error: pack value is wrong\n",
       "bitloom.ini:2:8: error: pack value 'Bank0' names no bank; write bank0, bank1, or both (bank0 bank1), "
       "in "
       "lower case: case matters\n"},
      {"malformed line", "[Main]\npack = bank0\nthis is no key\n", "Error: wrong config format\n",
       "bitloom.ini:3:1: error: 'this is no key' is neither a [section] header nor a key = value line\n"},
      {"line before a header", "pack = bank0\n", "Error: wrong config format\n",
       "bitloom.ini:1:1: error: 'pack = bank0' stands before any section header; put a header such as [Main] "
       "above it\n"},
      {"section twice", "[Main]\npack = bank0\n[Main]\n",
       "Error: section [Main] given twice (lines 1 and 3)\n",
       "bitloom.ini:3:1: error: section [Main] is given a second time; merge the two or rename one\n"
       "bitloom.ini:1:1: note: [Main] is first given here\n"},
      {"bad item", "[Main]\npack = bank0\n[Bank0]\nDigit3 = (1,\n  0x1G)\n",
       "Converting bank0, data length 256 bytes\nError: Bank0 Digit3 (line 5): '0x1G' is not a "
       "number\n",
       "bitloom.ini:5:3: error: Bank0 Digit3: '0x1G' is not a number; an item is a whole number such as 12, "
       "-3, "
       "0x1F, 0o17 or 0b101\n"},
      {"loop", "[Main]\npack = bank0\n[Bank0]\nDigit1 = %(Digit1)s\n",
       "Converting bank0, data length 256 bytes\nError: Bank0 Digit1 (line 4): %(Digit1)s in "
       "'Digit1' (line 4) leads back to itself\n",
       "bitloom.ini:4:10: error: %(Digit1)s leads back to itself: 'Digit1' is being expanded already; a "
       "value "
       "can't take its own value\n"},
  };
  for (const StopCase& row : cases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    write_file(dir.path / "bitloom.ini", row.file);
    write_file(dir.path / "quorvel.bin", "old image");
    const Outcome result = run_in(dir.path, {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Reading: bitloom.ini\n" + row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(read_file(dir.path / "quorvel.bin"), "old image");
  }
}

TEST(Run, ExampleFileRunsClean) {
  TempDir dir;
  fs::copy_file(fs::path(BITLOOM_EXAMPLES) / "bitloom.ini", dir.path / "bitloom.ini");
  const Outcome result = run_in(dir.path, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // bench/gen_lpc.py packed this image from the same file without any of
  // bitloom's code: `gen_lpc.py pack examples/bitloom.ini tests/data/example.bin`.
  EXPECT_EQ(read_file(dir.path / "quorvel.bin"), read_file(fs::path(BITLOOM_TEST_DATA) / "example.bin"));
}

}  // namespace
}  // namespace bitloom
