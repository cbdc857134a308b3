// End-to-end runs of the built binary: report, exit status and image bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;

// Timing and memory rows mean nothing under a sanitizer, which slows the
// program down many times and maps terabytes of shadow memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* sanitizer = "AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr const char* sanitizer = "AddressSanitizer";
#elif __has_feature(undefined_behavior_sanitizer)
constexpr const char* sanitizer = "UndefinedBehaviorSanitizer";
#else
constexpr const char* sanitizer = nullptr;
#endif
#else
constexpr const char* sanitizer = nullptr;
#endif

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
  EXPECT_EQ(result.err, "bitloom.ini:4:1: warning: [Bank1] Digit2 has 300 bytes; only the first 256 fit\n");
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
            "bitloom.ini:4:1: warning: [Bank0] Digit1 byte 128 has bit 7 set, but the image has no room "
            "for that last bit\n"
            "bitloom.ini:141:1: warning: [Bank1] Digit5 byte 2 ('0x1FF') is outside -128..255; only its low "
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
       "Converting bank0, data length 256 bytes\nError: [Bank0] Digit3 (line 5): '0x1G' is not a "
       "number\n",
       "bitloom.ini:5:3: error: [Bank0] Digit3: '0x1G' is not a number; an item is a whole number such as "
       "12, "
       "-3, "
       "0x1F, 0o17 or 0b101\n"},
      {"loop", "[Main]\npack = bank0\n[Bank0]\nDigit1 = %(Digit1)s\n",
       "Converting bank0, data length 256 bytes\nError: [Bank0] Digit1 (line 4): %(Digit1)s leads "
       "back to itself\n",
       "bitloom.ini:4:10: error: %(Digit1)s leads back to itself: [Bank0] Digit1 is being expanded already; "
       "a "
       "value "
       "can't take its own value\n"},
  };
  for (const StopCase& row : cases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    write_file(dir.path / "bitloom.ini", row.file);
    write_file(dir.path / "quorvel.bin", "\xFF old image");
    const Outcome result = run_in(dir.path, {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Reading: bitloom.ini\n" + row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(read_file(dir.path / "quorvel.bin"), "\xFF old image");
  }
}

// A data file over 256 MiB is refused by its size on every system. The
// sizes past 2 and 4 GiB are the ones a 32-bit off_t or size_t would get
// wrong: as an error of its own, or as a file of 1 byte.
#ifndef _WIN32
// With both streams into one pipe, as a Makefile's log takes them
// (bitloom 2>&1 | cat), each line arrives where the run made it: stdout is
// buffered there, and stderr is not. The pipe is the shell's, a POSIX one.
TEST(Run, KeepsBothStreamsInOrderInOnePipe) {
  struct Row {
    const char* what;
    std::string file;
    std::string log;
  };
  const Row rows[] = {
      {"a stop after a fault", "[Main]\npack = bank0\n[Bank0]\nDigit1 = 1, x\n",
       "Reading: bitloom.ini\nConverting bank0, data length 256 bytes\nbitloom.ini:4:13: error: [Bank0] "
       "Digit1: 'x' is not a number; an item is a whole number such as 12, -3, 0x1F, 0o17 or 0b101\n"
       "Error: [Bank0] Digit1 (line 4): 'x' is not a number\n"},
      {"a warning before the Converting line, one after the digits",
       "[Main]\npack = bank0 bnak1\n[Bank0]\nDigit1 = 1,\n",
       "Reading: bitloom.ini\nbitloom.ini:2:14: warning: pack word 'bnak1' is one typo away from bank1; pack "
       "selects bank0\nConverting bank0, data length 256 bytes\n" +
           digit_lines("Bank0", {1, 0, 0, 0, 0, 0, 0, 0}) + "Saving to quorvel.bin\n"},
  };
  std::string runner;
  for (const std::string& word : target_runner()) runner += "'" + word + "' ";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    write_file(dir.path / "bitloom.ini", row.file);
    const Outcome result = run_in(dir.path, {"-c", runner + "\"$0\" 2>&1 | cat", BITLOOM_BINARY},
                                  {.binary = "/bin/sh", .host_program = true});
    EXPECT_EQ(result.status, 0);  // the pipe's, cat's
    EXPECT_EQ(result.out, row.log);
    EXPECT_EQ(result.err, "");
  }
}
#endif

TEST(Run, RefusesADataFileOver256MiB) {
  const std::uintmax_t mib = std::uintmax_t{1} << 20;
  for (const std::uintmax_t size : {256 * mib + 1, 2048 * mib + 1, 4096 * mib + 1}) {
    SCOPED_TRACE(size);
    TempDir dir;
    write_file(dir.path / "quorvel.bin", "\xFF" + std::string(2047, '\x5A'));
    write_file(dir.path / "bitloom.ini", "[Main]\npack = bank1\n");
    fs::resize_file(dir.path / "bitloom.ini", size);  // sparse: no disk space is taken
    const Outcome result = run_in(dir.path, {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "Reading: bitloom.ini\n"
              "Error: cannot read 'bitloom.ini': larger than 256 MiB; no LPC data file is that large\n");
    EXPECT_EQ(result.err, "bitloom.ini: error: larger than 256 MiB; no LPC data file is that large\n");
    EXPECT_EQ(read_file(dir.path / "quorvel.bin"), "\xFF" + std::string(2047, '\x5A'));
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

// The report and messages end their lines as the system's programs do:
// CRLF on Windows, LF elsewhere. The image stays binary: its bytes 0x0A and
// 0x0D are not line ends.
TEST(Run, EndsReportLinesAsTheSystemDoes) {
  TempDir dir;
  // Bit 0 of the first items, Digit1 to Digit8, is 0,1,0,1,0,0,0,0: 0x0A at
  // offset 1; bit 1 is 1,0,1,1,0,0,0,0: 0x0D at offset 2; the rest is 0.
  write_file(dir.path / "bitloom.ini",
             "[Main]\npack = bank1\n[Bank1]\nDigit1 = 2,\nDigit2 = 1,\nDigit3 = 2,\nDigit4 = 3,\n"
             "Digit5 = 0,\nDigit6 = 0,\nDigit7 = 0,\nDigit8 = 0,\n");
  const std::string eol = on_windows ? "\r\n" : "\n";
  Outcome result = run_in(dir.path, {});
  EXPECT_EQ(result.status, 0);
  std::string report = "Reading: bitloom.ini" + eol + "Converting bank1, data length 256 bytes" + eol;
  for (int d = 0; d < 8; ++d) report += "   Bank1, Digit" + std::to_string(d) + " - 1 bytes" + eol;
  EXPECT_EQ(result.raw_out, report + "Saving to quorvel.bin" + eol);
  EXPECT_EQ(read_file(dir.path / "quorvel.bin"), "\xFF\x0A\x0D" + std::string(2045, '\0'));

  result = run_in(dir.path, {"-c", "missing.ini"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.raw_err,
            "usage: bitloom [-h] [-c [CONFIG]] [-o [OUTPUT]]" + eol +
                "bitloom: error: argument -c/--config: can't open 'missing.ini': No such file "
                "or directory" +
                eol);
}

// A longer old image is replaced by exactly the new one, and no temporary
// file is left beside it.
TEST(Run, ReplacesAnOldImage) {
  TempDir dir;
  write_file(dir.path / "bitloom.ini", "[Main]\npack = bank1\n[Bank1]\nDigit1 = (0x01,)\n");
  write_file(dir.path / "quorvel.bin", "\xFF" + std::string(4999, '\x5A'));
  const Outcome result = run_in(dir.path, {});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  // Bank1 Digit1 = (0x01,): bit 0 of item 0 at offset 1, the other lanes 1.
  EXPECT_EQ(read_file(dir.path / "quorvel.bin"), "\xFF\xFF" + std::string(2046, '\xFE'));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bitloom.ini", "quorvel.bin"}));
}

// Paths beyond ASCII arrive as the user typed them, are shown in UTF-8, and
// name the files they name: on Windows they travel through the wide
// command line and the wide file calls.
TEST(Run, TakesPathsInAnyScript) {
  TempDir dir;
  const std::string data = "d\xC3\xA9j\xC3\xA0 vu \xCE\xA9.ini";              // "déjà vu Ω.ini"
  const std::string image = "\xE3\x83\xAD\xE3\x83\xA0 \xF0\x9F\x93\x80.bin";  // "ロム 📀.bin"
  fs::create_directory(dir.path / utf8_path("\xC3\x9F"));                     // "ß"
  write_file(dir.path / utf8_path("\xC3\x9F") / utf8_path(data), "[Main]\npack = bank1\n");
  const Outcome result = run_in(dir.path, {"-c", "\xC3\x9F/" + data, "-o", image});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "Reading: \xC3\x9F/" + data);
  EXPECT_NE(result.out.find("\nSaving to " + image + "\n"), std::string::npos) << result.out;
  EXPECT_EQ(read_file(dir.path / utf8_path(image)).size(), 2048u);

  const Outcome refused = run_in(dir.path, {"-c", "\xC3\x9F/" + data, "-o", "\xC3\x9F/./" + data});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("'\xC3\x9F/./" + data + "' is the LPC data file itself"), std::string::npos)
      << refused.err;
}

// A device takes the image as a stream: the null device on each system.
TEST(Run, WritesTheImageToTheNullDevice) {
  TempDir dir;
  write_file(dir.path / "bitloom.ini", "[Main]\npack = bank1\n");
  const std::string null_device = on_windows ? "NUL" : "/dev/null";
  const Outcome result = run_in(dir.path, {"-o", null_device});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Saving to " + null_device + "\n"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// An image file with a second name is written in place, so that both names
// keep naming the image: renaming a new file over one name would leave the
// other with the old bytes.
TEST(Run, WritesAHardLinkedImageInPlace) {
  TempDir dir;
  write_file(dir.path / "bitloom.ini", "[Main]\npack = bank1\n[Bank1]\nDigit1 = (0x01,)\n");
  write_file(dir.path / "quorvel.bin", "\xFF" + std::string(2999, '\x5A'));
  fs::create_hard_link(dir.path / "quorvel.bin", dir.path / "other.bin");
  const Outcome result = run_in(dir.path, {});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  // Bank1 Digit1 = (0x01,): bit 0 of item 0 at offset 1, the other lanes 1.
  const std::string image = "\xFF\xFF" + std::string(2046, '\xFE');
  EXPECT_EQ(read_file(dir.path / "quorvel.bin"), image);
  EXPECT_EQ(read_file(dir.path / "other.bin"), image);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 3);
}

// What the start-up check refuses on every system, with the system's words
// and status 2, leaving each file as it was.
TEST(Run, RefusesFoldersWhereFilesBelong) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  std::vector<Case> cases = {
      {{"-o", "sub"}, "argument -o/--output: can't open 'sub': Is a directory"},
      {{"-c", "sub"}, "argument -c/--config: can't open 'sub': Is a directory"},
      {{"-o", "nowhere/x.bin"},
       "argument -o/--output: can't open 'nowhere/x.bin': No such file or directory"},
  };
  // A trailing slash names a folder, which a file is not; Windows words
  // this in its own way.
  if (!on_windows) {
    cases.push_back(
        {{"-o", "quorvel.bin/"}, "argument -o/--output: can't open 'quorvel.bin/': Not a directory"});
  }
  for (const Case& row : cases) {
    SCOPED_TRACE(row.err);
    TempDir dir;
    write_file(dir.path / "bitloom.ini", "[Main]\npack = bank1\n");
    write_file(dir.path / "quorvel.bin", "\xFF old image");
    fs::create_directory(dir.path / "sub");
    const Outcome result = run_in(dir.path, row.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "usage: bitloom [-h] [-c [CONFIG]] [-o [OUTPUT]]\nbitloom: error: " + row.err + "\n");
    EXPECT_EQ(read_file(dir.path / "quorvel.bin"), "\xFF old image");
    EXPECT_TRUE(fs::is_empty(dir.path / "sub"));
  }
}

// A read-only image file is refused before anything is read: on Windows by
// its read-only attribute, on POSIX by its mode.
TEST(Run, RefusesAReadOnlyImageFile) {
  if (running_as_root())
    GTEST_SKIP() << "root may write to a read-only file; the catalogue runs this as nobody";
  TempDir dir;
  write_file(dir.path / "bitloom.ini", "[Main]\npack = bank1\n");
  write_file(dir.path / "quorvel.bin", "\xFF old image");
  fs::permissions(dir.path / "quorvel.bin",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Outcome result = run_in(dir.path, {});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "usage: bitloom [-h] [-c [CONFIG]] [-o [OUTPUT]]\n"
            "bitloom: error: argument -o/--output: can't open 'quorvel.bin': Permission denied\n");
  EXPECT_EQ(read_file(dir.path / "quorvel.bin"), "\xFF old image");
}

// Standard input is read byte for byte: a Ctrl-Z (0x1A) in a remark doesn't
// end it, as it would in the text mode Windows gives standard input.
TEST(Run, ReadsStandardInputAsItIs) {
  TempDir dir;
  write_file(dir.path / "data.txt",
             "[Main]\r\npack = bank1\r\n# \x1A ends a text-mode read\r\n[Bank1]\r\nDigit1 = (0x01,)\r\n");
  const Outcome result = run_in(dir.path, {"-c", "-"}, {.stdin_path = (dir.path / "data.txt").string()});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out.substr(0, 11), "Reading: -\n");
  // Bank1 Digit1 = (0x01,): bit 0 of item 0 at offset 1, the other lanes 1.
  EXPECT_EQ(read_file(dir.path / "quorvel.bin"), "\xFF\xFF" + std::string(2046, '\xFE'));
}

// A million headers with text after them, and a key one typo from Digit1
// after every 40,000th: two kinds of warning, 1,000,025 in all. Each line of
// the first kind is "[DEFAULT]x", its 'x' at column 10. Key k ("Digita",
// "Digitb", ...) follows header 40,000k, on line 4 + 40,001k.
std::string warning_flood() {
  std::string file = "[Main]\npack = bank0\n";
  file.reserve(11'100'000);
  for (int i = 0, k = 0; i < 1'000'000; ++i) {
    file += "[DEFAULT]x\n";
    if (i % 40'000 == 0) file += "Digit" + std::string(1, static_cast<char>('a' + k++)) + " = 1\n";
  }
  return file;
}

// Each kind of warning is shown 20 times, then counted in one note: the
// flood's stderr stays a few KB, where every warning would make 107 MB.
TEST(Run, CapsEachKindOfWarningAtTwenty) {
  TempDir dir;
  write_file(dir.path / "bitloom.ini", warning_flood());
  const Outcome result = run_in(dir.path, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Reading: bitloom.ini\nConverting bank0, data length 256 bytes\n" +
                            digit_lines("Bank0", {0, 0, 0, 0, 0, 0, 0, 0}) + "Saving to quorvel.bin\n");
  EXPECT_LT(result.err.size(), 20'000u);
  std::string expected;
  // Headers on lines 3, 5, 6, 7, ...: line 4 holds the first key.
  for (int line : {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}) {
    expected += "bitloom.ini:" + std::to_string(line) +
                ":10: warning: text after the section header is ignored: 'x'; put it on a line of its own\n";
  }
  expected +=
      "bitloom.ini: note: 999980 more warnings about text after a section header not shown; 1000000 in all\n";
  for (int k = 0; k < 20; ++k) {
    const std::string key = "Digit" + std::string(1, static_cast<char>('a' + k));
    expected += "bitloom.ini:" + std::to_string(4 + 40'001 * k) + ":1: warning: key '" + key +
                "' in [DEFAULT] is never read: it is one typo away from 'Digit1'\n";
  }
  expected +=
      "bitloom.ini: note: 5 more warnings about key names one slip from a key that is read not shown; 25 in "
      "all\n";
  // The flood packs nothing, which is worth its own warning.
  expected += "bitloom.ini: warning: the selected banks hold no data; the image is blank\n";
  EXPECT_EQ(result.err, expected);
  EXPECT_EQ(read_file(dir.path / "quorvel.bin"), std::string(2048, '\xFF'));
}

// Counted warnings cost no memory: the flood runs within 6 times its size
// plus 16 MB of address space.
TEST(Run, RunsAWarningFloodInItsMemoryBudget) {
  if (sanitizer != nullptr) GTEST_SKIP() << "no memory bound under " << sanitizer << ", which maps terabytes";
  if (on_windows) GTEST_SKIP() << "the address-space limit is set with setrlimit, which Windows lacks";
#ifndef _WIN32
  TempDir dir;
  const std::string file = warning_flood();
  write_file(dir.path / "bitloom.ini", file);
  const rlim_t budget = 6 * file.size() + (rlim_t{16} << 20);
  const Outcome result = run_in(dir.path, {}, {.address_space_limit = budget});
  EXPECT_EQ(result.status, 0) << result.out << result.err.substr(0, 300);
  EXPECT_EQ(read_file(dir.path / "quorvel.bin"), std::string(2048, '\xFF'));
#endif
}

// c0 holds the leaf, each of c1 to c39 names the one before twice, and
// Digit1 takes c39: 2^39 leaves. The leaves are a percent sign, a digit, and
// the digits of one hex number, each stopping the digit reader at a
// different point.
std::string doubling_file(const std::string& leaf, const std::string& before) {
  std::string file = "[Main]\npack = bank0\n[Bank0]\nc0 = " + leaf + "\n";
  for (int i = 1; i <= 39; ++i) {
    const std::string ref = "%(c" + std::to_string(i - 1) + ")s";
    file += "c" + std::to_string(i) + " = " + ref + ref + "\n";
  }
  return file + "Digit1 = " + before + "%(c39)s\n";
}

struct DoublingCase {
  const char* what;
  std::string leaf;
  std::string before;
  std::string reason;   // after "Error: [Bank0] Digit1 (line 44): "
  std::string message;  // the diagnostic at line 44, column 1
};

const std::string read_again =
    "substitution reads keys' values again more than 256 KiB; the references repeat too often";

// 2^39 leaves: each leaf named again costs its own bytes and one for the
// reference, and so do the keys between, so the part read again passes
// 256 KiB long before the text could pass 64 MiB or the work 1 GiB,
// whatever the leaf.
const DoublingCase doubling_cases[] = {
    {"leaf %%", "%%", "", read_again, read_again + " (a key named again counts with every key below it)"},
    {"leaf 0", "0", "", read_again, read_again + " (a key named again counts with every key below it)"},
    {"0x, then leaf F", "F", "0x", read_again,
     read_again + " (a key named again counts with every key below it)"},
};

// A value whose references would pass a limit is refused before any of
// them is expanded, with the fault the expansion would meet first.
TEST(Run, RefusesADoublingFileAtTheLimitItPasses) {
  for (const DoublingCase& row : doubling_cases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    write_file(dir.path / "bitloom.ini", doubling_file(row.leaf, row.before));
    write_file(dir.path / "quorvel.bin", "\xFF old image");
    const Outcome result = run_in(dir.path, {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "Reading: bitloom.ini\nConverting bank0, data length 256 bytes\nError: [Bank0] Digit1 "
              "(line 44): " +
                  row.reason + "\n");
    EXPECT_EQ(result.err, "bitloom.ini:44:1: error: " + row.message + "\n");
    EXPECT_EQ(read_file(dir.path / "quorvel.bin"), "\xFF old image");
  }
}

// Measured, not expanded: each refusal takes well under a second of CPU,
// where expanding 2^39 leaves up to the limit took seconds.
TEST(Run, RefusesADoublingFileInUnderASecond) {
  if (sanitizer != nullptr) GTEST_SKIP() << "no timing under " << sanitizer << ", which slows every step";
  if (on_windows) GTEST_SKIP() << "a child's CPU time is read with getrusage, which Windows lacks";
#ifndef _WIN32
  for (const DoublingCase& row : doubling_cases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    write_file(dir.path / "bitloom.ini", doubling_file(row.leaf, row.before));
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    const Outcome result = run_in(dir.path, {});
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const rusage& usage) {
      return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    EXPECT_EQ(result.status, 1);
    EXPECT_LT(seconds(after) - seconds(before), 1.0);
  }
#endif
}

}  // namespace
}  // namespace bitloom
