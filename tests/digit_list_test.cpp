#include "config/digit_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bitloom {
namespace {

std::string hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::uint8_t b : bytes) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

struct ListCase {
  std::string text;
  std::string bytes;  // low bytes, in hex
};

TEST(ParseDigitList, ReadsTheNotation) {
  const ListCase cases[] = {
      {"", ""},
      {"()", ""},
      {" \n ", ""},
      {"(\n)", ""},
      {"(0x12, 0x34, 0x56)", "12 34 56"},
      {"0x12, 0x34", "12 34"},
      {"((0x12,))", "12"},
      {")(1,2)(", "01 02"},
      {"(5)", "05"},
      {"5", "05"},
      {"(0x01, 0x02,\n0x03)", "01 02 03"},
      {"\n1,\n2,\n\n3,", "01 02 03"},
      {"0, 00, +0, -0", "00 00 00 00"},
      {"255, 0xff, 0XFF, 0o377, 0O377, 0b11111111, 0B1, +7", "FF FF FF FF FF FF 01 07"},
      {"0xaB, 0xAb", "AB AB"},
      {"0x1FF, 256, -1, -128, -256, -129", "FF 00 FF 80 00 7F"},
      {"1234567890123456789012345678901234567890", "D2"},  // 40 digits, mod 256 = 210
      {"0b" + std::string(92, '0') + "10100101", "A5"},    // 100 binary digits
      {"-" + std::string(30, '9'), "01"},                  // 10^30 - 1 = 255 mod 256; negated: 1
  };
  for (const ListCase& row : cases) {
    SCOPED_TRACE(row.text);
    DigitList list;
    ValueFault err;
    ASSERT_TRUE(parse_digit_list(row.text, &list, &err)) << err.reason;
    EXPECT_EQ(hex(list.bytes), row.bytes);
    EXPECT_EQ(list.count, list.bytes.size());
  }
}

struct BadListCase {
  std::string text;
  std::string reason;
};

TEST(ParseDigitList, RefusesEverythingElse) {
  const BadListCase cases[] = {
      {"0x1G", "'0x1G' is not a number"},
      {"1.5", "'1.5' is not a number"},
      {"abc", "'abc' is not a number"},
      {"(1, (2, 3))", "'(2' is not a number"},
      {"(1), (2)", "'1)' is not a number"},
      {"1_000", "'1_000' is not a number"},
      {"- 1", "'- 1' is not a number"},
      {"010", "'010' is not a number"},
      {"0x", "'0x' is not a number"},
      {"+", "'+' is not a number"},
      {"--1", "'--1' is not a number"},
      {"0b102", "'0b102' is not a number"},
      {"1,,2", "a number is missing before ','"},
      {",", "a number is missing before ','"},
      {"1, 2,,", "a number is missing before ','"},
      {"1 2", "'1 2' is not a number (items are separated by commas)"},
      {"1,\n2\n3", "'2\\n3' is not a number (items are separated by commas)"},
      {"1,\n2, # two", "'# two' is not a number"},
      {"1,\n2,\n\n x", "'x' is not a number"},
      {"(1, 2) ", "'2)' is not a number"},
      {"\n(1,\n2)", "'(1' is not a number"},
      {"1,\n,", "a number is missing before ','"},
  };
  for (const BadListCase& row : cases) {
    SCOPED_TRACE(row.text);
    DigitList list;
    ValueFault err;
    ASSERT_FALSE(parse_digit_list(row.text, &list, &err));
    EXPECT_EQ(err.reason, row.reason);
  }
}

// Substituted values reach the reader in pieces; wherever the cuts fall,
// the result must be the one the whole text gives.
TEST(DigitListReader, GivesTheSameResultHoweverTheTextIsCut) {
  const std::string texts[] = {
      "(0x12, 0x34, 0x56)",
      "((0x12,))",
      "\n1,\n2,\n\n3,",
      "0x1FF, -1, 255, 007",
      "1,,2",
      "1,\n2\n3",
      "(1, 2) ",
      "  ()  ",
      "0b101, 0o17,\n  +9, 10 ,",
      "1, 2, x)",
      "(\n)",
  };
  for (const std::string& text : texts) {
    DigitList whole;
    ValueFault whole_err;
    const bool whole_ok = parse_digit_list(text, &whole, &whole_err, 2);
    for (std::size_t cut_a = 0; cut_a <= text.size(); ++cut_a) {
      for (std::size_t cut_b = cut_a; cut_b <= text.size(); ++cut_b) {
        SCOPED_TRACE(text + " cut at " + std::to_string(cut_a) + "," + std::to_string(cut_b));
        DigitList pieces;
        DigitListReader reader = start_digit_list(&pieces, 2);
        feed_digit_list(reader, std::string_view(text).substr(0, cut_a));
        feed_digit_list(reader, std::string_view(text).substr(cut_a, cut_b - cut_a));
        feed_digit_list(reader, std::string_view(text).substr(cut_b));
        ASSERT_EQ(finish_digit_list(reader), whole_ok);
        if (whole_ok) {
          EXPECT_EQ(hex(pieces.bytes), hex(whole.bytes));
          EXPECT_EQ(pieces.count, whole.count);
        } else {
          EXPECT_EQ(reader.error.reason, whole_err.reason);
          EXPECT_EQ(reader.error.at, whole_err.at);
        }
      }
    }
  }
}

TEST(ParseDigitList, CountsItemsBeyondWhatItKeeps) {
  DigitList list;
  ValueFault err;
  // Items beyond the kept ones are still checked.
  EXPECT_FALSE(parse_digit_list("1, 0x100, 3, 999, x5", &list, &err, 3));
  ASSERT_TRUE(parse_digit_list("1, 0x100, 3, 999, 5", &list, &err, 3));
  EXPECT_EQ(hex(list.bytes), "01 00 03");
  EXPECT_EQ(list.count, 5u);
  EXPECT_EQ(list.wide_items, 1u);  // 999 lies beyond what is kept
  EXPECT_EQ(list.first_wide, 1u);
  EXPECT_EQ(list.first_wide_text, "0x100");
}

// The edges of -128..255, the range a byte can be written in without
// losing bits: both ends are in, one past either end is out. Items ending
// in a comma go the quick way, the last item the careful way; both count.
TEST(ParseDigitList, MarksItemsOutsideAByteAsWide) {
  struct Case {
    std::string text;
    std::size_t wide_items;
  };
  const Case cases[] = {
      {"255,", 0},   {"255", 0},         {"256,", 1},           {"256", 1},  {"0xFF,", 0},
      {"0x100,", 1}, {"999,", 1},        {"-128", 0},           {"-129", 1}, {"-0x80", 0},
      {"-0x81", 1},  {"0b100000000", 1}, {"127, 128, 254,", 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    DigitList list;
    ValueFault err;
    ASSERT_TRUE(parse_digit_list(row.text, &list, &err)) << err.reason;
    EXPECT_EQ(list.wide_items, row.wide_items);
  }
}

// "text" `times` times over.
std::string repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// What the image loses of a digit, as the warnings say it: each row reads a
// value with the bank's room, as a run does, and lists the warnings by hand.
TEST(WarnAboutLostData, NamesEveryKindOfLossOnce) {
  struct Case {
    const char* what;
    std::string value;
    std::size_t bank_len;
    std::vector<std::string> warnings;
  };
  const std::string bit7 =
      "[Bank1] DIGIT1 byte 128 has bit 7 set, but the image has no room for that last bit";
  const Case cases[] = {
      {"nothing lost", "1, 2, 3", 128, {}},
      {"an empty digit", "()", 128, {}},
      {"a full digit with bit 7 clear", repeated("0x7F, ", 128), 128, {}},
      {"bit 7 of an item that has a slice", repeated("0, ", 126) + "0x80, 0", 128, {}},
      {"bit 7 of the last item that fits", repeated("0, ", 127) + "0x80", 128, {bit7}},
      // The item count passes the room: the last item that fits still
      // loses its bit 7, and says so.
      {"too many items, and bit 7 of the last that fits",
       repeated("0, ", 127) + "0x80, 0, 0",
       128,
       {"[Bank1] DIGIT1 has 130 bytes; only the first 128 fit", bit7}},
      // The item past the room has bit 7; the last that fits doesn't.
      {"too many items, bit 7 only beyond the room",
       repeated("0, ", 128) + "0x80",
       128,
       {"[Bank1] DIGIT1 has 129 bytes; only the first 128 fit"}},
      {"one bank: byte 256",
       repeated("0, ", 255) + "-1",
       256,
       {"[Bank1] DIGIT1 byte 256 has bit 7 set, but the image has no room for that last bit"}},
      {"items outside a byte, counted after the first",
       "1, 0x1FF, -129, 3",
       128,
       {"[Bank1] DIGIT1 byte 2 ('0x1FF') is outside -128..255; only its low eight bits are packed (1 more "
        "like it)"}},
      {"one item outside a byte",
       "-128, 256",
       128,
       {"[Bank1] DIGIT1 byte 2 ('256') is outside -128..255; only its low eight bits are packed"}},
      {"an item outside a byte beyond the room is dropped, not cut",
       repeated("0, ", 128) + "999",
       128,
       {"[Bank1] DIGIT1 has 129 bytes; only the first 128 fit"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    DigitList list;
    ValueFault err;
    ASSERT_TRUE(parse_digit_list(row.value, &list, &err, row.bank_len)) << err.reason;
    list.key = "DIGIT1";
    list.line = 7;
    list.column = 3;
    Diagnostics diagnostics;
    warn_about_lost_data("Bank1", list, row.bank_len, &diagnostics);
    std::vector<std::string> got;
    for (const Diagnostic& d : diagnostics.shown) {
      EXPECT_EQ(d.severity, Severity::warning);
      EXPECT_EQ(d.line, 7u);
      EXPECT_EQ(d.column, 3u);
      got.push_back(d.message);
    }
    EXPECT_EQ(got, row.warnings);
  }
}

// Lines of the listings that xxd and hexdump -C print, and look-alikes
// that are none: the hint names the tool and shows the first bytes.
TEST(PastedListingHint, KnowsXxdAndHexdumpLines) {
  struct Case {
    const char* line;
    const char* tool;   // null: no hint
    const char* items;  // what the hint shows
  };
  const Case cases[] = {
      {"00000000: a54d ca18  .M..", "xxd", "0xa5, 0x4d, 0xca, 0x18"},
      {"00000010: A54D CA18 0102  .M....", "xxd", "0xA5, 0x4D, 0xCA, 0x18, ..."},
      {"00000000: a5 4d  .M", "xxd", "0xa5, 0x4d"},                   // xxd -g1
      {"00000000: a54dca18  .M..", "xxd", "0xa5, 0x4d, 0xca, 0x18"},  // xxd -g4
      {"00000000: a54d", "xxd", "0xa5, 0x4d"},                        // the text column cut off
      {"00000000: a54d ca18  .M..\n00000004: 0102  ..", "xxd", "0xa5, 0x4d, 0xca, 0x18"},
      {"00000000  a5 4d ca 18 01 02 03 04  05 06 07 08 09 0a 0b 0c  |.M..............|", "hexdump -C",
       "0xa5, 0x4d, 0xca, 0x18, ..."},
      {"00000800  a5 4d  |.M|", "hexdump -C", "0xa5, 0x4d"},
      {"A5 4D CA 18", nullptr, nullptr},  // a dump without offsets has a hint of its own
      {"0x12", nullptr, nullptr},
      {"123: a54d  .M", nullptr, nullptr},         // three digits are no offset
      {"00000000 a5 4d  |.M|", nullptr, nullptr},  // hexdump -C puts two blanks after the offset
      {"00000000  a5 4d", nullptr, nullptr},       // and a text column in bars
      {"00000000  a54d  |.M|", nullptr, nullptr},  // and bytes one by one
      {"00000000: a5z4  .M", nullptr, nullptr},    // a group of hex digits only
      {"00000000: a54  .M", nullptr, nullptr},     // of whole bytes
      {"00000000:a54d  .M", nullptr, nullptr},
      {"00000000  a5 4d     06  |.M.|", nullptr, nullptr},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    const std::string hint = pasted_listing_hint(row.line);
    if (row.tool == nullptr) {
      EXPECT_EQ(hint, "");
      continue;
    }
    EXPECT_EQ(hint, std::string("this is a line of a listing that ") + row.tool +
                        " prints: an offset, hex bytes and their text. The value takes the bytes alone, as "
                        "items: " +
                        row.items + "; 'xxd -i FILE' writes a file's bytes so");
  }
}

}  // namespace
}  // namespace bitloom
