#include "config/lpc_config.h"

#include <gtest/gtest.h>

#include "config_text.h"

#include <cstdio>
#include <string>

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
    DigitListError err;
    ASSERT_TRUE(parse_digit_list(row.text, &list, &err)) << err.reason;
    EXPECT_EQ(hex(list.bytes), row.bytes);
    EXPECT_EQ(list.count, list.bytes.size());
  }
}

struct BadListCase {
  std::string text;
  std::string reason;
  std::size_t value_line;
};

TEST(ParseDigitList, RefusesEverythingElse) {
  const BadListCase cases[] = {
      {"0x1G", "'0x1G' is not a number", 0},
      {"1.5", "'1.5' is not a number", 0},
      {"abc", "'abc' is not a number", 0},
      {"(1, (2, 3))", "'(2' is not a number", 0},
      {"(1), (2)", "'1)' is not a number", 0},
      {"1_000", "'1_000' is not a number", 0},
      {"- 1", "'- 1' is not a number", 0},
      {"010", "'010' is not a number", 0},
      {"0x", "'0x' is not a number", 0},
      {"+", "'+' is not a number", 0},
      {"--1", "'--1' is not a number", 0},
      {"0b102", "'0b102' is not a number", 0},
      {"1,,2", "a number is missing before ','", 0},
      {",", "a number is missing before ','", 0},
      {"1, 2,,", "a number is missing before ','", 0},
      {"1 2", "'1 2' is not a number (items are separated by commas)", 0},
      {"1,\n2\n3", "'2\\n3' is not a number (items are separated by commas)", 1},
      {"1,\n2, # two", "'# two' is not a number", 1},
      {"1,\n2,\n\n x", "'x' is not a number", 3},
      {"(1, 2) ", "'2)' is not a number", 0},
      {"\n(1,\n2)", "'(1' is not a number", 1},
      {"1,\n,", "a number is missing before ','", 1},
  };
  for (const BadListCase& row : cases) {
    SCOPED_TRACE(row.text);
    DigitList list;
    DigitListError err;
    ASSERT_FALSE(parse_digit_list(row.text, &list, &err));
    EXPECT_EQ(err.reason, row.reason);
    EXPECT_EQ(err.value_line, row.value_line);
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
    DigitListError whole_err;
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
          EXPECT_EQ(reader.error.value_line, whole_err.value_line);
        }
      }
    }
  }
}

TEST(ParseDigitList, CountsItemsBeyondWhatItKeeps) {
  DigitList list;
  DigitListError err;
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
    DigitListError err;
    ASSERT_TRUE(parse_digit_list(row.text, &list, &err)) << err.reason;
    EXPECT_EQ(list.wide_items, row.wide_items);
  }
}

struct PackCase {
  std::string file;
  std::string expected;  // banks and bank_len, or the error
};

std::string pack_mode_of(const std::string& file) {
  Config config;
  ConfigError err;
  if (!testing::parse_into(file, "t", &config, &err)) return "unreadable";
  PackMode mode;
  if (!select_pack_mode(config, &mode, &err)) return err.message;
  std::string out;
  for (const std::string& bank : mode.banks) out += bank + " ";
  return out + std::to_string(mode.bank_len);
}

TEST(SelectPackMode, MatchesBankWords) {
  const PackCase cases[] = {
      {"[Main]\npack = bank0 bank1\n", "Bank0 Bank1 128"},
      {"[Main]\npack = bank1, bank0\n", "Bank0 Bank1 128"},
      {"[Main]\npack = bank0+bank1\n", "Bank0 Bank1 128"},
      {"[Main]\npack = bank0 ; bank1\n", "Bank0 Bank1 128"},
      {"[Main]\npack = bank0\n", "Bank0 256"},
      {"[Main]\npack = mybank0\n", "Bank0 256"},
      {"[Main]\nPACK = bank1\n", "Bank1 256"},
      {"[Main]\npack = Bank0\n", "pack value is wrong"},
      {"[Main]\npack =\n", "pack value is wrong"},
      {"", "pack option is not defined"},
      {"[main]\npack = bank0\n", "pack option is not defined"},
      {"[ Main ]\npack = bank0\n", "pack option is not defined"},
      {"[Main]\npacks = bank0\n", "pack option is not defined"},
      {"[DEFAULT]\npack = bank1\n[Main]\n", "Bank1 256"},
      {"[DEFAULT]\npack = bank1\n", "pack option is not defined"},
      {"[Main]\nb = bank1\npack = bank0 %(b)s\n", "Bank0 Bank1 128"},
      {"[Main]\npack = bank0 100%\n",
       "Main pack (line 2): a '%' must be written '%%' or start '%(name)s', got '%' in 'pack' (line 2)"},
  };
  for (const PackCase& row : cases) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(pack_mode_of(row.file), row.expected);
  }
}

std::string digits_of(const std::string& file) {
  Config config;
  ConfigError err;
  if (!testing::parse_into(file, "t", &config, &err)) return "unreadable";
  PackMode mode;
  if (!select_pack_mode(config, &mode, &err)) return err.message;
  BankData data;
  if (!read_digits(config, mode, &data, &err)) return err.message;
  std::string out;
  for (const auto& [bank, digits] : data) {
    out += bank + ":";
    for (const DigitList& d : digits) out += " " + std::to_string(d.count);
  }
  return out;
}

TEST(ReadDigits, FillsEightListsPerSelectedBank) {
  const PackCase cases[] = {
      {"[Main]\npack=bank0 bank1\n", "Bank0: 0 0 0 0 0 0 0 0Bank1: 0 0 0 0 0 0 0 0"},
      {"[Main]\npack=bank0\n[Bank0]\nDigit1=(1,2)\nDIGIT2 = 3\ndigit8 = (4,5,6,)\nDigit9 = x\n",
       "Bank0: 2 1 0 0 0 0 0 3"},
      {"[Main]\npack=bank0\n[bank0]\nDigit1=(1,2)\n", "Bank0: 0 0 0 0 0 0 0 0"},
      {"[Main]\npack=bank0\n[Bank0]\n[Bank1]\nDigit1 = not a list\n", "Bank0: 0 0 0 0 0 0 0 0"},
      {"[DEFAULT]\nDigit3=(1,2,3)\n[Main]\npack=bank0 bank1\n[Bank1]\n",
       "Bank0: 0 0 0 0 0 0 0 0Bank1: 0 0 3 0 0 0 0 0"},
  };
  for (const PackCase& row : cases) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(digits_of(row.file), row.expected);
  }
}

TEST(ReadDigits, CountsEveryItemButKeepsBankLen) {
  std::string items;
  for (int i = 0; i < 300; ++i) items += "7,";
  Config config;
  ConfigError err;
  ASSERT_TRUE(
      testing::parse_into("[Main]\npack=bank0\n[Bank0]\nDigit1 = " + items + "\n", "t", &config, &err));
  PackMode mode;
  ASSERT_TRUE(select_pack_mode(config, &mode, &err));
  BankData data;
  ASSERT_TRUE(read_digits(config, mode, &data, &err));
  EXPECT_EQ(data.at("Bank0")[0].count, 300u);
  EXPECT_EQ(data.at("Bank0")[0].bytes.size(), 256u);
}

TEST(ReadDigits, NamesSectionKeyAndLineOfAFault) {
  const PackCase cases[] = {
      {"[Main]\npack=bank0\n[Bank0]\n\nDigit3 = (0x01,\n  # note\n  0x1G)\n",
       "Bank0 Digit3 (line 7): '0x1G' is not a number"},
      {"[Main]\npack=bank0\n[Bank0]\ndigit2 = 1 2\n",
       "Bank0 digit2 (line 4): '1 2' is not a number (items are separated by commas)"},
      {"[DEFAULT]\nDigit4 = oops\n[Main]\npack=bank1\n[Bank1]\n",
       "Bank1 Digit4 (line 2 in [DEFAULT]): 'oops' is not a number"},
      {"[Main]\npack=bank0\n[Bank0]\nh = 1,\n  x\nDigit1 = %(h)s\n",
       "Bank0 Digit1 (line 6): 'x' is not a number"},
      {"[Main]\npack=bank0\n[Bank0]\nDigit1 = %(h)s\n",
       "Bank0 Digit1 (line 4): %(h)s in 'Digit1' (line 4) names no key in [Bank0] or [DEFAULT]"},
  };
  for (const PackCase& row : cases) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(digits_of(row.file), row.expected);
  }
}

}  // namespace
}  // namespace bitloom
