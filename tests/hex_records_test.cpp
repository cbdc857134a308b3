#include "readback/hex_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program_case.h"
#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;
using Bytes = std::vector<std::uint8_t>;

const std::string test_data = BITLOOM_TEST_DATA;

// The fixtures beside example.bin were made from it once, by the tools
// programmer users meet:
//   objcopy -I binary -O ihex example.bin example.hex        (binutils 2.40)
//   srec_cat example.bin -binary -o example.srec             (srecord 1.64)
//   srec_cat example.bin -binary -exclude 0x100 0x180 -o example-gap.hex -intel
// so that they are read here without the tools installed.
Bytes file_bytes(const std::string& name) {
  const std::string text = read_file(fs::path(test_data) / name);
  return Bytes(text.begin(), text.end());
}

TEST(HexRecords, TellsTheFormatByTheFirstLines) {
  struct Case {
    const char* what;
    std::string text;
    RecordFormat format;
  };
  const Case cases[] = {
      {"objcopy's first record", ":10000000FF0F7C71EC4E7770218920D5BD149E3D89\n", RecordFormat::intel_hex},
      {"the end record alone", ":00000001FF", RecordFormat::intel_hex},
      {"lower-case digits, CRLF", ":00000001ff\r\n", RecordFormat::intel_hex},
      {"blank lines and blanks first", "\n  \r\n\t:00000001FF  \n", RecordFormat::intel_hex},
      {"srec_cat's header", "S0220000687474703A2F2F737265636F72642E736F75726365666F7267652E6E65742F1D\n",
       RecordFormat::s_record},
      {"a data record first", "S1050100A55AFA\n", RecordFormat::s_record},
      {"an LPC data file", "[Main]\npack = bank0\n", RecordFormat::none},
      {"a remark first", "; :00000001FF\n", RecordFormat::none},
      {"a key that begins like a record", "S1234 = 5\n", RecordFormat::none},
      {"a colon and a word", ":Main\n", RecordFormat::none},
      {"too short for a record", ":0000\n", RecordFormat::none},
      {"S and no type", "SABCDEF0123\n", RecordFormat::none},
      {"blanks inside", ":10 00 00 00 FF\n", RecordFormat::none},
      {"a ROM image", std::string("\xFF\xFE\xFE\xFF") + std::string(2044, '\xFE'), RecordFormat::none},
      // A bad character in the first record: the lines after it decide.
      {"a bad digit in the first record, records after it",
       ":10000000FG0F7C71EC4E7770218920D5BD149E3D89\n:00000001FF\n", RecordFormat::intel_hex},
      {"a bad digit in an S-record file's header, records after it",
       "S0030000FX\nS1050100A55AFA\nS5030001FB\n", RecordFormat::s_record},
      {"a bad first record alone", ":10000000FG0F7C71EC4E7770218920D5BD149E3D89\n", RecordFormat::none},
      {"a bad first record, then more text than records",
       ":10000000FG0F7C71EC4E7770218920D5BD149E3D89\n:00000001FF\nsome\ntext\n", RecordFormat::none},
      {"a bad first S-record, then Intel HEX records", "S0030000FX\n:00000001FF\n", RecordFormat::none},
      {"nothing", "", RecordFormat::none},
      {"blank lines only", "\n\n  \n", RecordFormat::none},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(hex_record_kind(row.text), row.format);
  }
}

TEST(HexRecords, FilesFromObjcopyAndSrecCatReadAsTheBinary) {
  const Bytes binary = file_bytes("example.bin");
  ASSERT_EQ(binary.size(), 2048u);
  // srec_cat left 0x100 to 0x17F out: they read as an erased chip's 0xFF.
  Bytes gap = binary;
  std::fill(gap.begin() + 0x100, gap.begin() + 0x180, 0xFF);
  struct Case {
    const char* file;
    RecordFormat format;
    const Bytes* expected;
    std::size_t written;
  };
  const Case cases[] = {
      {"example.hex", RecordFormat::intel_hex, &binary, 2048},
      {"example.srec", RecordFormat::s_record, &binary, 2048},
      {"example-gap.hex", RecordFormat::intel_hex, &gap, 2048 - 0x80},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.file);
    const std::string text = read_file(fs::path(test_data) / row.file);
    ASSERT_EQ(hex_record_kind(text), row.format);
    RecordImage image;
    RecordError err;
    if (!read_hex_records(text, row.format, &image, &err)) {
      ADD_FAILURE() << err.line << ": " << err.message;
      continue;
    }
    EXPECT_EQ(image.bytes, *row.expected);
    EXPECT_EQ(image.written, row.written);
  }
}

// 02 07 FE 00 A5 5A: the sum is 0x206, so the checksum is 0x100 - 0x06 = 0xFA.
const std::string top_two = ":0207FE00A55AFA\n";
const std::string intel_end = ":00000001FF\n";
// S1, count 05, address 0100, A5 5A: 05 + 01 + A5 + 5A = 0x105, one's
// complement of 0x05 is 0xFA. S5 of one record: ~(03 + 01) = 0xFB.
const std::string s_two = "S1050100A55AFA\n";

TEST(HexRecords, LaysBytesOutByAddressAndFillsTheRestWithFF) {
  struct Case {
    const char* what;
    std::string text;
    RecordFormat format;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::uint8_t>> written;  // every byte not 0xFF
  };
  const Case cases[] = {
      {"the last two bytes",
       top_two + intel_end,
       RecordFormat::intel_hex,
       2048,
       {{0x7FE, 0xA5}, {0x7FF, 0x5A}}},
      // 02 + 02 + 70 = 0x74: checksum 0x8C; the segment 0x0070 starts at 0x700.
      // 01 + 10 + AB = 0xBC: checksum 0x44.
      {"a segment address record",
       ":020000020070"
       "8C\n:01001000AB44\n" +
           intel_end,
       RecordFormat::intel_hex,
       2048,
       {{0x710, 0xAB}}},
      // 02 + 04 = 6: checksum 0xFA; a linear base of 0 changes nothing.
      {"a linear address record of 0, CRLF, lower case",
       ":020000040000fa\r\n:0207fe00a55afa\r\n:00000001ff\r\n",
       RecordFormat::intel_hex,
       2048,
       {{0x7FE, 0xA5}, {0x7FF, 0x5A}}},
      // 04 + 00 + 00 + 05 + 00 00 01 00 = 0x0A: checksum 0xF6.
      {"a start address record",
       ":0400000500000100F6\n" + top_two + intel_end,
       RecordFormat::intel_hex,
       2048,
       {{0x7FE, 0xA5}, {0x7FF, 0x5A}}},
      // 01 + 08 + AB = 0xB4: checksum 0x4C. Past 0x7FF the image grows.
      {"a byte past 0x7FF", ":01080000AB4C\n" + intel_end, RecordFormat::intel_hex, 0x801, {{0x800, 0xAB}}},
      // 01 + FF + FF + AB = 0x2AA: checksum 0x56. The last address a
      // record may write; one further is refused.
      {"a byte at 0xFFFF", ":01FFFF00AB56\n" + intel_end, RecordFormat::intel_hex, 0x10000, {{0xFFFF, 0xAB}}},
      {"blank lines between records",
       "\n" + top_two + "\n\n" + intel_end + "\n",
       RecordFormat::intel_hex,
       2048,
       {{0x7FE, 0xA5}, {0x7FF, 0x5A}}},
      {"S1 with a count record, no S9",
       s_two + "S5030001FB\n",
       RecordFormat::s_record,
       2048,
       {{0x100, 0xA5}, {0x101, 0x5A}}},
      // S0 "HI": 05 + 48 + 49 = 0x96, ~ = 0x69. S9: ~(03) = 0xFC.
      {"header, S1, S9",
       "S00500004849"
       "69\n" +
           s_two + "S9030000FC\n",
       RecordFormat::s_record,
       2048,
       {{0x100, 0xA5}, {0x101, 0x5A}}},
      // S2, 3-byte address 0007FF: 05 + 07 + FF + 12 = 0x11D, ~0x1D = 0xE2.
      {"an S2 record", "S2050007FF12E2\n", RecordFormat::s_record, 2048, {{0x7FF, 0x12}}},
      // S3, 4-byte address 00000000: 06 + 34 = 0x3A, ~ = 0xC5.
      {"an S3 record", "S3060000000034C5\n", RecordFormat::s_record, 2048, {{0, 0x34}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    RecordImage image;
    RecordError err;
    if (!read_hex_records(row.text, row.format, &image, &err)) {
      ADD_FAILURE() << err.line << ": " << err.message;
      continue;
    }
    Bytes expected(row.size, 0xFF);
    for (const auto& [address, byte] : row.written) expected[address] = byte;
    EXPECT_EQ(image.bytes, expected);
    EXPECT_EQ(image.written, row.written.size());
  }
}

// One line of objcopy's file, with one digit changed: line 5 of example.hex.
std::string damaged_objcopy_file() {
  std::string text = read_file(fs::path(test_data) / "example.hex");
  std::size_t at = 0;
  for (int line = 1; line < 5; ++line) at = text.find('\n', at) + 1;
  // ":10004000" and the first data byte, 0x5E: now 0x5F.
  EXPECT_EQ(text.substr(at, 11), ":100040005E");
  text[at + 10] = 'F';
  return text;
}

TEST(HexRecords, RefusesAFaultyRecordNamingItsLine) {
  struct Case {
    const char* what;
    std::string text;
    RecordFormat format;
    std::size_t line;
    std::size_t column;
    std::string message;
  };
  const std::string damaged = "; the file is damaged: save or read the chip again";
  const std::string cut = "; it may be cut short: save the read-back again";
  const Case cases[] = {
      {"a bad checksum", top_two + ":0207FE00A55AFB\n" + intel_end, RecordFormat::intel_hex, 2, 14,
       "checksum 0xFB is wrong: the record's bytes need 0xFA" + damaged},
      // 0x5E made 0x5F: the sum grows by one, so 0x05 is needed where 0x06 stands.
      {"one digit changed in objcopy's file", damaged_objcopy_file(), RecordFormat::intel_hex, 5, 42,
       "checksum 0x06 is wrong: the record's bytes need 0x05" + damaged},
      {"a bad S-record checksum", "  " + s_two + "S1050100A55AF0\n", RecordFormat::s_record, 2, 13,
       "checksum 0xF0 is wrong: the record's bytes need 0xFA" + damaged},
      {"no end-of-file record", top_two + "\n", RecordFormat::intel_hex, 1, 1,
       "the file ends here without the end-of-file record (:00000001FF)" + cut},
      {"a letter that is no hex digit", top_two + ":0207FE00G55AFA\n", RecordFormat::intel_hex, 2, 10,
       "'G' is no hex digit; a record holds nothing else after its ':'"},
      {"an odd number of digits", ":0207FE00A55AF\n", RecordFormat::intel_hex, 1, 1,
       "the record has an odd number of hex digits (13)" + cut},
      {"too short", ":00000000\n", RecordFormat::intel_hex, 1, 1,
       "the record is too short: it needs a length, an address, a type and a checksum, as in :00000001FF"},
      {"a length that doesn't fit", ":0307FE00A55AF9\n", RecordFormat::intel_hex, 1, 2,
       "the length byte says 3 data bytes, but the record holds 2" + cut},
      // Checked before the line is decoded: the 'G' at its end is never reached.
      {"a line far longer than its length byte", ":0100000000" + std::string(4000, '0') + "GG\n",
       RecordFormat::intel_hex, 1, 2, "the length byte says 1 data bytes, but the record holds 2001" + cut},
      {"an S-record far longer than its count byte", "S1030100" + std::string(4000, '0') + "GG\n",
       RecordFormat::s_record, 1, 3, "the count byte says 3 bytes follow it, but 2003 do" + cut},
      // 00 + 00 + 00 + 02 = 0x02: checksum 0xFE; the two address bytes are missing.
      {"a segment address record without its address", ":00000002FE\n", RecordFormat::intel_hex, 1, 2,
       "a record of type 0x02 (segment address) holds 2 data bytes, not 0"},
      {"a linear address record without its address", ":00000004FC\n", RecordFormat::intel_hex, 1, 2,
       "a record of type 0x04 (linear address) holds 2 data bytes, not 0"},
      // 02 + 07 + FE + 06 + A5 + 5A = 0x20C: checksum 0xF4.
      {"an unknown type", ":0207FE06A55AF4\n", RecordFormat::intel_hex, 1, 8,
       "record type 0x06 is none of Intel HEX's, 0x00 to 0x05"},
      // 01 + 01 + AB = 0xAD: checksum 0x53.
      {"an end record with data", ":01000001AB53\n", RecordFormat::intel_hex, 1, 2,
       "a record of type 0x01 (end of file) holds 0 data bytes, not 1"},
      {"a line that is no record", top_two + "0207FE00A55AFA\n", RecordFormat::intel_hex, 2, 1,
       "'0207FE00A55AFA' is no Intel HEX record: each line of the file is one, beginning with ':'"},
      {"a record after the end", top_two + intel_end + top_two, RecordFormat::intel_hex, 3, 1,
       "a record after the end record of line 2; is the file two read-backs joined?"},
      {"an address written twice", top_two + top_two + intel_end, RecordFormat::intel_hex, 2, 1,
       "address 0x07FE is written a second time; line 1 writes it first, and a read-back writes each address "
       "once"},
      // 02 + 04 + 01 = 7: checksum 0xF9; then 0x10000.
      {"an address past 0xFFFF", ":020000040001F9\n:01000000AB54\n" + intel_end, RecordFormat::intel_hex, 2,
       1,
       "the record writes address 0x10000, past 0xFFFF, the end of any read-back this reads; a 2716 ends at "
       "0x07FF"},
      // S5 of two records: ~(03 + 02) = 0xFA.
      {"a count record that doesn't match", s_two + "S5030002FA\n", RecordFormat::s_record, 2, 5,
       "the count record says 2 data records, but 1 come before it; save the read-back again"},
      {"S4", "S4050100A55AFA\n", RecordFormat::s_record, 1, 1,
       "S4 is no record type in use: they are S0 to S3 and S5 to S9"},
      {"a HEX record among S-records", s_two + intel_end, RecordFormat::s_record, 2, 1,
       "':00000001FF' is no S-record: each line of the file is one, beginning with S and its type, S0 to S9"},
      {"a count that doesn't fit", "S1060100A55AFA\n", RecordFormat::s_record, 1, 3,
       "the count byte says 6 bytes follow it, but 5 do" + cut},
      {"an S1 too short for its address", "S1020100\n", RecordFormat::s_record, 1, 1,
       "the record is too short: an S1 record needs a count, 2 address bytes and a checksum"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    RecordImage image;
    RecordError err;
    EXPECT_FALSE(read_hex_records(row.text, row.format, &image, &err));
    EXPECT_EQ(err.line, row.line);
    EXPECT_EQ(err.column, row.column);
    EXPECT_EQ(err.message, row.message);
  }
}

// --- the built binaries ---

const std::string cmp_binary = BITLOOM_CMP_BINARY;

// Intel HEX or S-record `text` with `base` added to the address of every
// data record (Intel HEX type 00, S1), as objcopy --change-addresses and
// srec_cat -offset write them; each checksum made again: the two's
// complement of the sum for Intel HEX, the one's complement for S-records.
std::string at_base(const std::string& text, unsigned base, RecordFormat format) {
  const bool intel = format == RecordFormat::intel_hex;
  const std::string lead = intel ? ":" : "S1";
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool data = intel ? line.size() >= 11 && line.substr(7, 2) == "00" : line.starts_with("S1");
    if (data) {
      std::vector<unsigned> bytes;
      for (std::size_t i = lead.size(); i + 1 < line.size(); i += 2) {
        bytes.push_back(static_cast<unsigned>(std::stoul(line.substr(i, 2), nullptr, 16)));
      }
      const unsigned address = (bytes[1] << 8 | bytes[2]) + base;
      bytes[1] = address >> 8 & 0xFF;
      bytes[2] = address & 0xFF;
      unsigned sum = 0;
      for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
      bytes.back() = intel ? (0x100 - (sum & 0xFF)) & 0xFF : ~sum & 0xFF;
      line = lead;
      for (const unsigned byte : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        line += hex;
      }
    }
    out += line + "\n";
  }
  return out;
}

// A read-back saved as records is compared as the binary would be; a
// damaged one is refused at its line.
TEST(HexRecordsEndToEnd, CmpReadsReadBacksInRecords) {
  const ProgramCase cases[] = {
      {{"example.bin", "example.hex"}, 0, "", ""},
      {{"example.srec", "example.bin"}, 0, "", ""},
      {{"example.hex", "example.srec"}, 0, "", ""},
      // srec_cat left 0x100 to 0x17F out: they read as 0xFF, and a note
      // says so, since the chip's bytes there were never in the file.
      {{"gapped.bin", "example-gap.hex"},
       0,
       "example-gap.hex: no record writes 128 of its 2048 bytes, the first at 0x0100; they read as 0xFF, as "
       "an erased chip's\n",
       ""},
      {{"damaged.hex", "example.bin"},
       2,
       "",
       "damaged.hex:5:42: error: checksum 0x06 is wrong: the record's bytes need 0x05; the file is damaged: "
       "save or read the chip again\n"
       "bitloom-cmp: damaged.hex: error: the Intel HEX file can't be read\n"},
      // Records in one 2048-byte window from 0x0800, a multiple of it: the
      // chip's bytes, saved at that base address.
      {{"ab.bin", "past.hex"},
       0,
       "past.hex: its Intel HEX records fill 0x0800 to 0x0FFF, saved at base address 0x0800; read as the "
       "chip's 0x0000 to 0x07FF\n"
       "past.hex: no record writes 2047 of its 2048 bytes; they read as 0xFF, as an erased chip's\n",
       ""},
      // objcopy --change-addresses 0x8000: the records fill 0x8000 to 0x87FF.
      {{"example.bin", "example-8000.hex"},
       0,
       "example-8000.hex: its Intel HEX records fill 0x8000 to 0x87FF, saved at base address 0x8000; read "
       "as the chip's 0x0000 to 0x07FF\n",
       ""},
      // srec_cat -offset 0x8000: the same for S-records.
      {{"example-8000.srec", "example.bin"},
       0,
       "example-8000.srec: its Motorola S-record records fill 0x8000 to 0x87FF, saved at base address "
       "0x8000; read as the chip's 0x0000 to 0x07FF\n",
       ""},
      // Wider than a 2732's read from any multiple of 0x0800.
      {{"example.bin", "past-2732.hex"},
       2,
       "",
       "bitloom-cmp: past-2732.hex: error: its Intel HEX records start at 0x0000 and end at 0x1000; a "
       "read-back fills 2048 bytes (or 4096 as a 2732's read) from a multiple of 0x0800\n"},
      // A bad character in the first record: still a record file, and the
      // fault is named at its place, not taken for a binary of 5773 bytes.
      {{"example.bin", "first-damaged.hex"},
       2,
       "",
       "first-damaged.hex:1:11: error: 'G' is no hex digit; a record holds nothing else after its ':'\n"
       "bitloom-cmp: first-damaged.hex: error: the Intel HEX file can't be read\n"},
      // The same when the records stop at 0x800, the rest left out.
      {{"blank.bin", "short-2732.hex"},
       0,
       "short-2732.hex: no record writes 4094 of its 4096 bytes, the first at 0x0001; they read as 0xFF, as "
       "an "
       "erased chip's\n"
       "short-2732.hex holds 4096 bytes, as a 2732 (4 KB) read gives: its two halves are the same, and the "
       "first 2048 bytes are compared\n",
       ""},
      // A 2732's read as records: 0x000 and 0xFFF written, the rest a gap
      // of 0xFF, so both halves are the same blank, as a binary read of it
      // would be.
      {{"blank.bin", "wide.hex"},
       0,
       "wide.hex: no record writes 4094 of its 4096 bytes, the first at 0x0001; they read as 0xFF, as an "
       "erased chip's\n"
       "wide.hex holds 4096 bytes, as a 2732 (4 KB) read gives: its two halves are the same, and the first "
       "2048 bytes are compared\n",
       ""},
  };
  TempDir dir;
  for (const char* name : {"example.bin", "example.hex", "example.srec", "example-gap.hex"}) {
    write_file(dir.path / name, read_file(fs::path(test_data) / name));
  }
  write_file(dir.path / "damaged.hex", damaged_objcopy_file());
  write_file(dir.path / "past.hex", ":01080000AB4C\n" + intel_end);
  std::string ab(2048, '\xFF');
  ab[0] = '\xAB';
  write_file(dir.path / "ab.bin", ab);
  write_file(dir.path / "example-8000.hex",
             at_base(read_file(fs::path(test_data) / "example.hex"), 0x8000, RecordFormat::intel_hex));
  write_file(dir.path / "example-8000.srec",
             at_base(read_file(fs::path(test_data) / "example.srec"), 0x8000, RecordFormat::s_record));
  // 01 + 10 + 00 + 00 + AB = 0xBC: the checksum is 0x44.
  write_file(dir.path / "past-2732.hex", ":01000000AB54\n:01100000AB44\n" + intel_end);
  // 0xFF at 0x000 and at 0x800; 01 + 08 + FF = 0x108: the checksum is 0xF8.
  write_file(dir.path / "short-2732.hex", ":01000000FF00\n:01080000FFF8\n" + intel_end);
  std::string gapped = read_file(fs::path(test_data) / "example.bin");
  std::fill(gapped.begin() + 0x100, gapped.begin() + 0x180, '\xFF');
  write_file(dir.path / "gapped.bin", gapped);
  std::string first_damaged = read_file(fs::path(test_data) / "example.hex");
  ASSERT_EQ(first_damaged.substr(0, 11), ":10000000FF");
  first_damaged[10] = 'G';
  write_file(dir.path / "first-damaged.hex", first_damaged);
  write_file(dir.path / "blank.bin", std::string(2048, '\xFF'));
  // 01 + 0F + FF + 00 + FF = 0x20E: the checksum is 0x100 - 0x0E = 0xF2.
  write_file(dir.path / "wide.hex", ":01000000FF00\n:010FFF00FFF2\n" + intel_end);
  for (const ProgramCase& row : cases) expect_run(row, dir.path, {.binary = cmp_binary});
}

// bitloom-unpack reads every read-back bitloom-cmp reads, through the same
// loader: each gives the data file the binary gives, with the same notes.
TEST(HexRecordsEndToEnd, UnpackReadsWhatCmpReads) {
  struct Case {
    std::string file;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"example.bin", 0, ""},
      {"example.hex", 0, ""},
      {"example.srec", 0, ""},
      {"example-8000.hex", 0,
       "bitloom-unpack: example-8000.hex: its Intel HEX records fill 0x8000 to 0x87FF, saved at base address "
       "0x8000; read as the chip's 0x0000 to 0x07FF\n"},
      {"example4k.bin", 0,
       "bitloom-unpack: example4k.bin holds 4096 bytes, as a 2732 (4 KB) read gives: its two halves are the "
       "same, and the first 2048 bytes are compared\n"},
      {"halves.bin", 1,
       "bitloom-unpack: error: 'halves.bin' holds 4096 bytes, as a 2732 (4 KB) read gives: its halves "
       "differ, and there is no image to compare the first with; read the chip as a 2716 (2 KB)\n"},
      {"past-2732.hex", 1,
       "bitloom-unpack: error: 'past-2732.hex' its Intel HEX records start at 0x0000 and end at 0x1000; a "
       "read-back fills 2048 bytes (or 4096 as a 2732's read) from a multiple of 0x0800\n"},
      {"damaged.hex", 1,
       "damaged.hex:5:42: error: checksum 0x06 is wrong: the record's bytes need 0x05; the file is damaged: "
       "save or read the chip again\n"
       "bitloom-unpack: error: 'damaged.hex': the Intel HEX file can't be read\n"},
  };
  TempDir dir;
  for (const char* name : {"example.bin", "example.hex", "example.srec"}) {
    write_file(dir.path / name, read_file(fs::path(test_data) / name));
  }
  const std::string example = read_file(fs::path(test_data) / "example.bin");
  write_file(dir.path / "example-8000.hex",
             at_base(read_file(fs::path(test_data) / "example.hex"), 0x8000, RecordFormat::intel_hex));
  write_file(dir.path / "example4k.bin", example + example);
  write_file(dir.path / "halves.bin", example + std::string(2048, '\xFF'));
  write_file(dir.path / "past-2732.hex", ":01000000AB54\n:01100000AB44\n" + intel_end);
  write_file(dir.path / "damaged.hex", damaged_objcopy_file());
  const Outcome binary = run_in(dir.path, {"-p", "bank0 bank1", "-i", "example.bin", "-o", "-"},
                                {.binary = BITLOOM_UNPACK_BINARY});
  ASSERT_EQ(binary.status, 0) << binary.err;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.file);
    const Outcome result =
        run_in(dir.path, {"-p", "bank0 bank1", "-i", row.file, "-o", "-"}, {.binary = BITLOOM_UNPACK_BINARY});
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.err, row.err);
    if (row.status != 0) continue;
    // The data file's remark names the file it came from, and its text
    // mark covers the remark; from [Main] on it is the binary's.
    const auto from_main = [](const std::string& text) { return text.substr(text.find("[Main]")); };
    EXPECT_TRUE(from_main(result.out) == from_main(binary.out)) << "not the binary's digits";
  }
}

// `make hex` leaves quorvel.hex beside the data file; given to bitloom in
// its place, it gets one line that says what it is, not one per record.
TEST(HexRecordsEndToEnd, BitloomSaysWhatARecordFileIs) {
  struct Case {
    const char* file;
    std::string err;
  };
  const Case cases[] = {
      {"example.hex",
       "example.hex:1:1: error: the file is Intel HEX, a ROM image written as records, not an LPC data file; "
       "bitloom-cmp compares it with an LPC data file as it stands\n"},
      {"example.srec",
       "example.srec:1:1: error: the file is Motorola S-record, a ROM image written as records, not an LPC "
       "data file; bitloom-cmp compares it with an LPC data file as it stands\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.file);
    TempDir dir;
    write_file(dir.path / row.file, read_file(fs::path(test_data) / row.file));
    const Outcome result = run_in(dir.path, {"-c", row.file, "-o", "out.bin"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Reading: " + std::string(row.file) + "\nError: wrong config format\n");
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(read_file(dir.path / "out.bin"), "");
  }
}

}  // namespace
}  // namespace bitloom
