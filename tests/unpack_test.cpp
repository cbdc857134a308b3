// bitloom-unpack: decoding bank images, round trips in both directions, and
// the binary end to end.
#include "unpack.h"

#include <gtest/gtest.h>

#include "config_text.h"

#include <map>
#include <random>

#include "cli/unpack_command_line.h"
#include "config/lpc_writer.h"
#include "config/lpc_config.h"
#include "image/pack.h"
#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;

// Bank0 of the two-bank worked example: Digit1 = (0x01, 0x80,), the rest
// empty. Offsets 0 and 1 hold 0xFF, offsets 2-15 0xFE, 16 0xFF, 17-1023 0xFE.
std::vector<std::uint8_t> worked_bank() {
  std::vector<std::uint8_t> bank(1024, 0xFE);
  bank[0] = bank[1] = bank[16] = 0xFF;
  return bank;
}

TEST(UnpackBank, ReadsLanesBack) {
  const BankBytes digits = unpack_bank(worked_bank(), 128);
  EXPECT_EQ(digits[0], (std::vector<std::uint8_t>{0x01, 0x80}));
  for (std::size_t d = 1; d < 8; ++d) EXPECT_EQ(digits[d].size(), 0u) << d;
}

// A lane of zeros is a digit of zeros, kept as one item so it isn't empty;
// the last slice isn't stored, so item 127's bit 7 reads as 0.
TEST(UnpackBank, KeepsOneZeroItemAndReadsTheMissingBitAsZero) {
  std::vector<std::uint8_t> bank(1024, 0x00);
  bank[0] = 0xFF;
  bank[1023] = 0x02;  // bit 6 of item 127 in lane 1
  const BankBytes digits = unpack_bank(bank, 128);
  EXPECT_EQ(digits[0], (std::vector<std::uint8_t>{0x00}));
  ASSERT_EQ(digits[1].size(), 128u);
  EXPECT_EQ(digits[1][127], 0x40);
}

// Packs an LPC data file's text the way a run does.
std::vector<std::uint8_t> pack_text(const std::string& text) {
  Config config;
  ConfigError err;
  PackMode mode;
  BankData data;
  if (!testing::parse_into(text, "t", &config, &err) || !select_pack_mode(config, &mode, &err) ||
      !read_digits(config, mode, &data, &err)) {
    ADD_FAILURE() << err.message;
    return {};
  }
  std::vector<std::vector<std::uint8_t>> banks;
  for (const auto& [name, digits] : data) banks.push_back(pack_bank(bank_bytes(digits), mode.bank_len));
  return rom_image(banks, mode.bank_len);
}

std::string unpack_text(const std::vector<std::uint8_t>& rom, const PackMode& mode) {
  std::map<std::string, BankBytes> data;
  const std::size_t bank_size = 8 * mode.bank_len;
  for (std::size_t b = 0; b < mode.banks.size(); ++b) {
    data[mode.banks[b]] = unpack_bank(std::span(rom).subspan(b * bank_size, bank_size), mode.bank_len);
  }
  return lpc_data_text(data, mode, "test.bin");
}

TEST(UnpackRoundTrip, RandomImagesPackBackByteForByte) {
  std::mt19937 random(20261215);
  for (const char* pack : {"bank0 bank1", "bank0", "bank1"}) {
    const PackMode mode = *pack_mode_for(pack);
    for (int round = 0; round < 60; ++round) {
      const unsigned ones = random() & 0xFF;    // lanes of empty digits
      const unsigned sparse = random() & 0xFF;  // lanes mostly 0, so trailing zero items occur
      std::vector<std::uint8_t> rom(2048);
      for (std::uint8_t& b : rom) {
        // mt19937 draws 32 bits, which its 64-bit result type holds as they are.
        unsigned byte = static_cast<unsigned>(random()) | ones;
        if (random() % 4 != 0) byte &= ~(sparse & ~ones);
        b = static_cast<std::uint8_t>(byte);
      }
      for (std::size_t b = 0; b < mode.banks.size(); ++b) rom[b * 8 * mode.bank_len] = 0xFF;
      SCOPED_TRACE(std::string(pack) + " round " + std::to_string(round));
      ASSERT_EQ(pack_text(unpack_text(rom, mode)), rom);
    }
  }
}

// What survives packing: the first bank_len items, their low eight bits,
// no bit 7 in the last slot, no trailing zero items (but one item stays).
// A full lane of ones can't be told from an empty digit, and packs the same.
std::vector<std::uint8_t> normalised(const std::vector<int>& items, std::size_t bank_len) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < items.size() && i < bank_len; ++i)
    bytes.push_back(static_cast<std::uint8_t>(items[i] & 0xFF));
  if (bytes.empty()) return bytes;
  if (bytes.size() == bank_len) bytes.back() &= 0x7F;
  const bool all_ones =
      bytes.size() == bank_len &&
      std::all_of(bytes.begin(), bytes.end() - 1, [](std::uint8_t b) { return b == 0xFF; }) &&
      bytes.back() == 0x7F;
  if (all_ones) return {};
  while (bytes.size() > 1 && bytes.back() == 0) bytes.pop_back();
  return bytes;
}

TEST(UnpackRoundTrip, RandomDataFilesComeBackNormalised) {
  std::mt19937 random(7);
  for (const char* pack : {"bank0 bank1", "bank0", "bank1"}) {
    const PackMode mode = *pack_mode_for(pack);
    for (int round = 0; round < 40; ++round) {
      std::map<std::string, std::array<std::vector<int>, 8>> original;
      std::string text = std::string("[Main]\npack = ") + pack + "\n";
      for (const std::string& bank : mode.banks) {
        text += "[" + bank + "]\n";
        for (std::size_t d = 0; d < 8; ++d) {
          const std::size_t lengths[] = {0, 1, 5, mode.bank_len - 1, mode.bank_len, mode.bank_len + 20};
          std::vector<int>& items = original[bank][d];
          items.resize(lengths[random() % 6]);
          text += "Digit" + std::to_string(d + 1) + " = (";
          for (int& item : items) {
            item = static_cast<int>(random() % 900) - 300;
            if (random() % 4 == 0) item = 0;  // zeros, trailing ones included
            text += std::to_string(item) + ",";
          }
          text += ")\n";
        }
      }
      SCOPED_TRACE(text);
      const std::vector<std::uint8_t> rom = pack_text(text);
      Config config;
      ConfigError err;
      ASSERT_TRUE(testing::parse_into(unpack_text(rom, mode), "back", &config, &err)) << err.message;
      PackMode back_mode;
      BankData back;
      ASSERT_TRUE(select_pack_mode(config, &back_mode, &err));
      ASSERT_TRUE(read_digits(config, back_mode, &back, &err));
      for (const std::string& bank : mode.banks) {
        for (std::size_t d = 0; d < 8; ++d) {
          ASSERT_EQ(back.at(bank)[d].bytes, normalised(original[bank][d], mode.bank_len)) << bank << " " << d;
        }
      }
    }
  }
}

// --- the binary ---

const std::string unpack_binary = BITLOOM_UNPACK_BINARY;

TEST(UnpackBinary, WritesTheDataFileAndSaysWhatItAssumed) {
  TempDir dir;
  std::vector<std::uint8_t> rom = worked_bank();
  rom.resize(2048, 0xFF);  // Bank1 empty
  write_file(dir.path / "quorvel.bin", std::string(rom.begin(), rom.end()));
  const Outcome result = run_in(dir.path, {}, {.binary = unpack_binary});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "bitloom-unpack: two banks assumed: both halves begin with 0xFF (choose with -p)\n");
  EXPECT_EQ(result.out,
            "# Unpacked from quorvel.bin by bitloom-unpack: two banks, 128 bytes per digit.\n"
            "# sum8 0x03, sum16 0xF403, sum32 0x0007F403, CRC-32 0xF2DA5FC9\n"
            "# Text mark " +
                std::string(on_windows ? "fbeb6342" : "0d28a48c") +
                ": bitloom-unpack replaces this file only while its other lines are as it "
                "wrote them\n"
                "[Main]\npack = bank0 bank1\n\n"
                "[Bank0]\nDigit1 = (\n    0x01, 0x80,\n    )\nDigit2 = ()\nDigit3 = ()\nDigit4 = ()\n"
                "Digit5 = ()\nDigit6 = ()\nDigit7 = ()\nDigit8 = ()\n\n"
                "[Bank1]\nDigit1 = ()\nDigit2 = ()\nDigit3 = ()\nDigit4 = ()\n"
                "Digit5 = ()\nDigit6 = ()\nDigit7 = ()\nDigit8 = ()\n");
}

// A blank chip is read as bitloom-cmp judges it, an erased one: sixteen
// empty digits, two banks (both halves begin with 0xFF).
TEST(UnpackBinary, UnpacksABlankChipToEmptyDigits) {
  TempDir dir;
  write_file(dir.path / "quorvel.bin", std::string(2048, '\xFF'));
  const Outcome result = run_in(dir.path, {}, {.binary = unpack_binary});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "bitloom-unpack: two banks assumed: both halves begin with 0xFF (choose with -p)\n");
  const std::string digits =
      "Digit1 = ()\nDigit2 = ()\nDigit3 = ()\nDigit4 = ()\nDigit5 = ()\nDigit6 = ()\n"
      "Digit7 = ()\nDigit8 = ()\n";
  EXPECT_NE(result.out.find("[Main]\npack = bank0 bank1\n\n[Bank0]\n" + digits + "\n[Bank1]\n" + digits),
            std::string::npos)
      << result.out;
}

// A lead byte with one bad bit holds no digit: the digits come back, with
// a warning, with -p and without. The data file is the worked one; its
// checksums are the image's as read (sum 0x7F403 - 1; CRC-32 from Python's
// zlib.crc32), and so is the text mark, over the file's other lines (with
// CRLF on Windows, where standard output writes them so).
TEST(UnpackBinary, RecoversTheDigitsBehindALeadByteWithABadBit) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::vector<std::string> args;
    std::string err;
    const char* crc;
    const char* mark;       // of the other lines as written
    const char* crlf_mark;  // as standard output writes them on Windows, with CRLF
  };
  const std::string warning =
      " begins with 0xFE, not 0xFF: one bit is off, as a bad bit of the chip reads; its digits are read all "
      "the same\n";
  const Case cases[] = {
      {"Bank0's, with -p",
       0,
       {"-p", "bank0 bank1"},
       "bitloom-unpack: warning: Bank0 at offset 0" + warning,
       "0x7A6CE5AA",
       "ee541be2",
       "aad51a48"},
      {"Bank0's, guessed",
       0,
       {},
       "bitloom-unpack: two banks assumed: offset 1024 holds 0xFF, and offset 0 holds 0xFE, one bit from it "
       "(choose with -p)\n"
       "bitloom-unpack: warning: Bank0 at offset 0" +
           warning,
       "0x7A6CE5AA",
       "ee541be2",
       "aad51a48"},
      {"Bank1's, with -p",
       1024,
       {"-p", "bank0 bank1"},
       "bitloom-unpack: warning: Bank1 at offset 1024" + warning,
       "0x0A4BAEA6",
       "4c46b2b6",
       "57d3f184"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    std::vector<std::uint8_t> rom = worked_bank();
    rom.resize(2048, 0xFF);
    rom[row.offset] = 0xFE;
    write_file(dir.path / "quorvel.bin", std::string(rom.begin(), rom.end()));
    const Outcome result = run_in(dir.path, row.args, {.binary = unpack_binary});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.out,
              "# Unpacked from quorvel.bin by bitloom-unpack: two banks, 128 bytes per digit.\n"
              "# sum8 0x02, sum16 0xF402, sum32 0x0007F402, CRC-32 " +
                  std::string(row.crc) + "\n# Text mark " + (on_windows ? row.crlf_mark : row.mark) +
                  ": bitloom-unpack replaces this file only while its other lines are as it wrote them\n"
                  "[Main]\npack = bank0 bank1\n\n"
                  "[Bank0]\nDigit1 = (\n    0x01, 0x80,\n    )\nDigit2 = ()\nDigit3 = ()\nDigit4 = ()\n"
                  "Digit5 = ()\nDigit6 = ()\nDigit7 = ()\nDigit8 = ()\n\n"
                  "[Bank1]\nDigit1 = ()\nDigit2 = ()\nDigit3 = ()\nDigit4 = ()\n"
                  "Digit5 = ()\nDigit6 = ()\nDigit7 = ()\nDigit8 = ()\n");
  }
}

TEST(UnpackBinary, RefusesWhatNoImageLooksLike) {
  struct Case {
    const char* what;
    std::string image;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string ff = "\xFF";
  const Case cases[] = {
      {"too short",
       ff + std::string(2046, '\0'),
       {},
       1,
       "bitloom-unpack: error: 'quorvel.bin' holds 2047 bytes; a ROM image holds exactly 2048\n"},
      {"too long",
       ff + std::string(2048, '\0'),
       {},
       1,
       "bitloom-unpack: error: 'quorvel.bin' holds 2049 bytes; a ROM image holds exactly 2048\n"},
      {"an LPC data file given as the image",
       "[Main]\npack = bank0\n",
       {},
       1,
       "bitloom-unpack: error: 'quorvel.bin' holds 20 bytes; a ROM image holds exactly 2048; this is an LPC "
       "data file, which bitloom packs into one\n"},
      {"a long LPC data file given as the image",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = " + std::string(3000, '1') + "\n",
       {},
       1,
       "bitloom-unpack: error: 'quorvel.bin' holds 3038 bytes; a ROM image holds exactly 2048; this is an "
       "LPC data file, which bitloom packs into one\n"},
      {"no 0xFF at the start",
       "\x12" + std::string(2047, '\0'),
       {"-p", "bank1"},
       1,
       "bitloom-unpack: error: Bank1 at offset 0 begins with 0x12, not 0xFF: no bitloom image has it in this "
       "mode\n"},
      {"a read of 0x00 throughout",
       std::string(2048, '\0'),
       {"-p", "bank1"},
       1,
       "bitloom-unpack: error: 'quorvel.bin' reads 0x00 throughout, as no bitloom image does: no chip in the "
       "socket, the wrong part chosen in the programmer, or a bad contact\n"},
      // 0x3F is two bits from 0xFF: no bad bit explains it.
      {"a guess that fails names the byte that decided it",
       "\x3F" + std::string(1023, '\0') + ff + std::string(1023, '\0'),
       {},
       1,
       "bitloom-unpack: one bank assumed: offset 0 holds 0x3F, not 0xFF (choose with -p)\n"
       "bitloom-unpack: error: Bank0 at offset 0 begins with 0x3F, not 0xFF: no bitloom image has it in this "
       "mode\n"},
      {"second bank without 0xFF",
       ff + std::string(2047, '\0'),
       {"-p", "bank0 bank1"},
       1,
       "bitloom-unpack: error: Bank1 at offset 1024 begins with 0x00, not 0xFF: no bitloom image has it in "
       "this "
       "mode\n"},
      {"--pack= with a blank is the option, not a stray word",
       ff + std::string(2047, '\0'),
       {"--pack=bank0 bank1"},
       1,
       "bitloom-unpack: error: Bank1 at offset 1024 begins with 0x00, not 0xFF: no bitloom image has it in "
       "this mode\n"},
      {"empty output path",
       ff + std::string(2047, '\0'),
       {"-o", ""},
       2,
       "usage: bitloom-unpack [-h] [-i [IMAGE]] [-o [OUTPUT]] [-p [MODE]] [-f]\nbitloom-unpack: error: "
       "argument "
       "-o/--output: can't open '': No such file or directory\n"},
      {"pack names no bank",
       ff + std::string(2047, '\0'),
       {"--pack=Bank0"},
       2,
       "usage: bitloom-unpack [-h] [-i [IMAGE]] [-o [OUTPUT]] [-p [MODE]] [-f]\nbitloom-unpack: error: "
       "argument "
       "-p/--pack: 'Bank0' names no bank; use bank0, bank1 or \"bank0 bank1\"\n"},
      {"output over the image",
       ff + std::string(2047, '\0'),
       {"-o", "./quorvel.bin"},
       2,
       "usage: bitloom-unpack [-h] [-i [IMAGE]] [-o [OUTPUT]] [-p [MODE]] [-f]\nbitloom-unpack: error: "
       "argument "
       "-o/--output: './quorvel.bin' is the image itself; refusing to overwrite it\n"},
      {"missing image before a bad -p",
       "",
       {"-i", "nope.bin", "-p", "bogus"},
       2,
       "usage: bitloom-unpack [-h] [-i [IMAGE]] [-o [OUTPUT]] [-p [MODE]] [-f]\nbitloom-unpack: error: "
       "argument "
       "-i/--input: can't open 'nope.bin': No such file or directory\n"},
      {"missing image",
       "",
       {"-i", "nope.bin", "-o", "out.ini"},
       2,
       "usage: bitloom-unpack [-h] [-i [IMAGE]] [-o [OUTPUT]] [-p [MODE]] [-f]\nbitloom-unpack: error: "
       "argument "
       "-i/--input: can't open 'nope.bin': No such file or directory\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    write_file(dir.path / "quorvel.bin", row.image);
    std::vector<std::string> args = row.args;
    if (std::find(args.begin(), args.end(), "-o") == args.end()) args.insert(args.end(), {"-o", "out.ini"});
    const Outcome result = run_in(dir.path, args, {.binary = unpack_binary});
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(dir.path / "out.ini"));
    EXPECT_EQ(read_file(dir.path / "quorvel.bin"), row.image);
  }
}

// The image's name goes on the first remark line. Whatever the name holds,
// the text must stay one remark line and pack back to the same image.
TEST(LpcDataText, EscapesTheImageNameInItsRemark) {
  struct Case {
    std::string name;
    std::string remark;  // the first line of the text
  };
  const std::string rest = " by bitloom-unpack: one bank, 256 bytes per digit.";
  const Case cases[] = {
      {"quorvel.bin", "# Unpacked from quorvel.bin" + rest},
      {"my image.bin", "# Unpacked from my image.bin" + rest},
      {"a\n[Main]\npack = bank1\n.bin", "# Unpacked from a\\x0A[Main]\\x0Apack = bank1\\x0A.bin" + rest},
      {"old\rmac.bin", "# Unpacked from old\\x0Dmac.bin" + rest},
      {"tab\there\x7F.bin", "# Unpacked from tab\\x09here\\x7F.bin" + rest},
      // A backslash stays, but for one that would begin an escape.
      {"back\\x0A.bin", "# Unpacked from back\\x5Cx0A.bin" + rest},
      {"C:\\roms\\clock.bin", "# Unpacked from C:\\roms\\clock.bin" + rest},
      {"C:\\x\\xa5.bin\\x", "# Unpacked from C:\\x\\x5Cxa5.bin\\x" + rest},
      {"caf\xC3\xA9.bin", "# Unpacked from caf\xC3\xA9.bin" + rest},
  };
  const PackMode mode = *pack_mode_for("bank0");
  std::vector<std::uint8_t> rom(2048, 0xFF);
  rom[1] = 0xFE;  // Bank0 Digit1 = (0x00,), so the image isn't all 0xFF
  std::map<std::string, BankBytes> data;
  data["Bank0"] = unpack_bank(rom, mode.bank_len);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.remark);
    const std::string text = lpc_data_text(data, mode, row.name);
    EXPECT_EQ(text.substr(0, text.find('\n')), row.remark);
    EXPECT_EQ(text.substr(text.find('\n') + 1, 19), "[Main]\npack = bank0");
    EXPECT_EQ(pack_text(text), rom);
  }
}

// The example goes through both built programs and back to the bytes that
// were packed without bitloom's code; the data file comes once through a
// file and once through standard output, which ends lines in CRLF on
// Windows.
TEST(UnpackBinary, ExampleSurvivesUnpackAndPackAgain) {
  TempDir dir;
  fs::copy_file(fs::path(BITLOOM_EXAMPLES) / "bitloom.ini", dir.path / "bitloom.ini");
  const std::string expected = read_file(fs::path(BITLOOM_TEST_DATA) / "example.bin");
  ASSERT_EQ(run_in(dir.path, {}).status, 0);
  ASSERT_EQ(read_file(dir.path / "quorvel.bin"), expected);

  Outcome result = run_in(dir.path, {"-o", "back.ini"}, {.binary = unpack_binary});
  EXPECT_EQ(result.status, 0) << result.err;
  result = run_in(dir.path, {"-c", "back.ini", "-o", "back.bin"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(read_file(dir.path / "back.bin"), expected);

  result = run_in(dir.path, {}, {.binary = unpack_binary});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.raw_out.find(on_windows ? "]\n" : "]\r\n"), std::string::npos);
  // The same text either way, but for the text mark on line 3: on Windows
  // it covers the CRLF that standard output writes.
  const auto without_mark = [](std::string text) {
    const std::size_t mark = text.find("# Text mark ");
    return mark == std::string::npos ? text : text.erase(mark, text.find('\n', mark) + 1 - mark);
  };
  EXPECT_EQ(without_mark(result.out), without_mark(read_file(dir.path / "back.ini")));
  write_file(dir.path / "piped.ini", result.raw_out);
  result = run_in(dir.path, {"-c", "piped.ini", "-o", "piped.bin"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(read_file(dir.path / "piped.bin"), expected);
}

// A data file bitloom-unpack wrote, by -o or through standard output (CRLF
// on Windows), is its own to replace; one whose line ends were converted
// afterwards, either way, was edited.
TEST(UnpackBinary, ReplacesWhatItWroteByEitherWayAndNothingConverted) {
  TempDir dir;
  write_file(dir.path / "rom.bin", "\xFF\xFF" + std::string(2046, '\xFE'));
  const std::vector<std::string> again = {"-i", "rom.bin", "-p", "bank1", "-o", "rec.ini"};
  const Outcome piped = run_in(dir.path, {"-i", "rom.bin", "-p", "bank1"}, {.binary = unpack_binary});
  ASSERT_EQ(piped.status, 0) << piped.err;
  const auto converted = [](const std::string& text) {
    std::string other;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (text.compare(at, 2, "\r\n") == 0) continue;  // CRLF to LF: the '\n' follows
      if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) other += '\r';
      other += text[at];
    }
    return other;
  };
  struct Case {
    const char* what;
    std::string file;
    int status;
  };
  const Case cases[] = {
      {"as standard output wrote it", piped.raw_out, 0},
      {"its line ends converted", converted(piped.raw_out), 2},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    write_file(dir.path / "rec.ini", row.file);
    const Outcome result = run_in(dir.path, again, {.binary = unpack_binary});
    EXPECT_EQ(result.status, row.status) << result.err;
  }
  // Written by -o, then converted.
  fs::remove(dir.path / "rec.ini");
  ASSERT_EQ(run_in(dir.path, again, {.binary = unpack_binary}).status, 0);
  write_file(dir.path / "rec.ini", converted(read_file(dir.path / "rec.ini")));
  EXPECT_EQ(run_in(dir.path, again, {.binary = unpack_binary}).status, 2);
}

// -f takes no value: it may stand with other letters, and never takes the
// next word. "f" is the flag, "o=x" an option with its value.
TEST(UnpackCommandLine, ReadsTheForceFlagInEveryForm) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {{"-f"}, "f | end"},
      {{"--force"}, "f | end"},
      {{"--fo"}, "f | end"},
      {{"-f", "x.ini"}, "f | end | x.ini"},
      {{"-fo", "x.ini"}, "f o=x.ini | end"},
      {{"-fox.ini"}, "f o=x.ini | end"},
      {{"-fo=x.ini"}, "f o=x.ini | end"},
      {{"-ff"}, "f f | end"},
      {{"-o", "-f"}, "o f | end"},
      {{"-fh", "-i", "x"}, "f | help"},
      {{"-hf"}, "| help"},
      {{"-fx"}, "| error: argument -f/--force: ignored explicit argument 'x'"},
      {{"-f=yes"}, "| error: argument -f/--force: ignored explicit argument 'yes'"},
      {{"--force=yes"}, "| error: argument -f/--force: ignored explicit argument 'yes'"},
      {{"--force="}, "| error: argument -f/--force: ignored explicit argument ''"},
  };
  for (const Case& row : cases) {
    std::string joined;
    for (const std::string& a : row.args) joined += "[" + a + "] ";
    SCOPED_TRACE(joined);
    const ParsedWords words = parse_unpack_command_line(row.args);
    std::string got;
    for (const OptionWord& word : words.options) {
      got += std::string(1, word.option->letter) + (word.value ? "=" + *word.value : "") + " ";
    }
    if (words.end == WordsEnd::all_read) got += "| end";
    if (words.end == WordsEnd::help) got += "| help";
    if (words.end == WordsEnd::error) got += "| error: " + words.error;
    for (const std::string& word : words.stray) got += " | " + word;
    EXPECT_EQ(got, row.expected);
  }
}

TEST(UnpackBinary, ShowsHelp) {
  TempDir dir;
  const Outcome result = run_in(dir.path, {"-h"}, {.binary = unpack_binary});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "usage: bitloom-unpack [-h] [-i [IMAGE]] [-o [OUTPUT]] [-p [MODE]] [-f]\n"
            "\n"
            "Turn a Quorvel ROM image back into an LPC data file\n"
            "\n"
            "options:\n"
            "  -h, --help            show this help message and exit\n"
            "  -i [IMAGE], --input [IMAGE]\n"
            "                        ROM image to read (default: quorvel.bin)\n"
            "  -o [OUTPUT], --output [OUTPUT]\n"
            "                        LPC data file to write (default: standard output)\n"
            "  -p [MODE], --pack [MODE]\n"
            "                        the banks the image holds, in the words of the pack\n"
            "                        key: bank0, bank1 or \"bank0 bank1\" (default: guessed)\n"
            "  -f, --force           replace an output file that bitloom-unpack didn't write,\n"
            "                        or one changed since it wrote it\n"
            "\n"
            "Without -p, an image whose two halves both begin with 0xFF is taken as two\n"
            "banks (also when its first byte is one bit from 0xFF, as a bad bit of the\n"
            "chip reads), and any other as one bank. A one-bank image may hold 0xFF at\n"
            "offset 1024 by chance; give -p bank0 (or -p bank1) for it.\n");
}

}  // namespace
}  // namespace bitloom
