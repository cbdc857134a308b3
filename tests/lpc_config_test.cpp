/*
 * Checks the path from a config text to the digit bytes of the chosen banks. The pack value picks
 * the banks and the length of each, and the digit lists are then read for those banks. The steps
 * run in a fixed order, since each takes the result of the one before: parse_into fills a Config,
 * select_pack_mode makes a PackMode from it, and read_digits uses both to fill BankData. Two
 * helpers flatten the outcome, or the error's message, into one string, so a table row can state
 * either. The last tests look at what those strings leave out: the bytes kept and the line a
 * diagnostic names.
 */
#include "config/lpc_config.h"

#include <gtest/gtest.h>

#include "config_text.h"

#include <string>

namespace bitloom {
namespace {

// In the first test `file` holds a bare pack value; in the later ones it is a whole config text.
struct PackCase {
  std::string file;
  std::string expected;  // banks and bank_len, or the error
};

// The substring rule, case and all: the first row that matches counts.
TEST(PackModeFor, ReadsBankWordsAsSubstrings) {
  // The order of the words doesn't matter: "bank1 bank0" still gives Bank0 first. Two banks get
  // 128 bytes each, one alone gets 256.
  const PackCase cases[] = {
      {"bank0 bank1", "Bank0 Bank1 128"},
      {"bank1 bank0", "Bank0 Bank1 128"},
      {"bank0bank1", "Bank0 Bank1 128"},
      {"bank0", "Bank0 256"},
      {"xbank0y", "Bank0 256"},
      {"bank1", "Bank1 256"},
      {"bank1, Bank0", "Bank1 256"},
      {"Bank0 BANK1", "none"},
      {"bank 0", "none"},
      {"", "none"},
  };
  for (const PackCase& row : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what tells which row failed.
    SCOPED_TRACE(row.file);
    const std::optional<PackMode> mode = pack_mode_for(row.file);
    std::string out = "none";
    if (mode) {
      out.clear();
      for (const std::string& bank : mode->banks) out += bank + " ";
      out += std::to_string(mode->bank_len);
    }
    EXPECT_EQ(out, row.expected);
  }
}

// A refusal comes back as its message. A file that doesn't parse gives "unreadable", which no row
// expects, so a broken row can't pass.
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
  // Key names match in any case, section names exactly: PACK is found, [main] is not. A ';' after
  // a value starts no remark, so "bank0 ; bank1" selects both banks. DEFAULT's pack counts once
  // [Main] exists, even if it is empty.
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
       "[Main] pack (line 2): a '%' must be written '%%' or start '%(name)s', got '%'"},
  };
  for (const PackCase& row : cases) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(pack_mode_of(row.file), row.expected);
  }
}

// Gives the item count of each list, not its bytes. Nothing parts one bank from the next, hence
// "0Bank1:" in the expected text.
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
  // "(4,5,6,)" counts 3, as a trailing comma adds no item. Text that is no number does no harm in
  // Digit9 or in a bank that isn't selected. DEFAULT's Digit3 reaches Bank1, whose header is
  // there, but not Bank0, which has none and stays at zeros.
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
  // Bank0 alone has a bank_len of 256, so 300 items overrun it by 44.
  for (int i = 0; i < 300; ++i) items += "7,";
  Config config;
  ConfigError err;
  ASSERT_TRUE(
      testing::parse_into("[Main]\npack=bank0\n[Bank0]\nDigit1 = " + items + "\n", "t", &config, &err));
  PackMode mode;
  ASSERT_TRUE(select_pack_mode(config, &mode, &err));
  BankData data;
  ASSERT_TRUE(read_digits(config, mode, &data, &err));
  // The count goes past bank_len, so the overrun can still be seen from the list after the extra
  // bytes are dropped.
  EXPECT_EQ(data.at("Bank0")[0].count, 300u);
  EXPECT_EQ(data.at("Bank0")[0].bytes.size(), 256u);
}

TEST(ReadDigits, NamesSectionKeyAndLineOfAFault) {
  const PackCase cases[] = {
      {"[Main]\npack=bank0\n[Bank0]\n\nDigit3 = (0x01,\n  # note\n  0x1G)\n",
       "[Bank0] Digit3 (line 7): '0x1G' is not a number"},
      {"[Main]\npack=bank0\n[Bank0]\ndigit2 = 1 2\n",
       "[Bank0] digit2 (line 4): '1 2' is not a number (items are separated by commas)"},
      {"[DEFAULT]\nDigit4 = oops\n[Main]\npack=bank1\n[Bank1]\n",
       "[Bank1] Digit4 (line 2 in [DEFAULT]): 'oops' is not a number"},
      {"[Main]\npack=bank0\n[Bank0]\nh = 1,\n  x\nDigit1 = %(h)s\n",
       "[Bank0] Digit1 (line 6): 'x' is not a number"},
      {"[Main]\npack=bank0\n[Bank0]\nDigit1 = %(h)s\n",
       "[Bank0] Digit1 (line 4): %(h)s names no key in [Bank0] or [DEFAULT]"},
  };
  for (const PackCase& row : cases) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(digits_of(row.file), row.expected);
  }
}

// The report line's "(line N)" and the first diagnostic name one line, for
// a fault in the value's own text on any of its lines, and for one written
// in another key, which both place at the reference that brings it in.
TEST(ReadDigits, TheReportLineAndTheDiagnosticNameOneLine) {
  struct PlaceCase {
    const char* what;
    std::string file;
    std::size_t line;
  };
  const std::string head = "[Main]\npack=bank0\n[Bank0]\n";
  const PlaceCase cases[] = {
      {"a bad item on the value's third line", head + "Digit1 = 1,\n  2,\n  0x1G\n", 6},
      {"a stray '%' on the value's second line", head + "Digit1 = 1,\n  5%\n", 5},
      {"a missing key on the value's second line", head + "Digit1 = 1,\n  %(nope)s\n", 5},
      {"a loop on the value's second line", head + "Digit1 = 1,\n  %(Digit1)s\n", 5},
      {"a bad item in another key, taken on the value's second line", head + "h = x\nDigit1 = 1,\n  %(h)s\n",
       6},
      {"a stray '%' after a reference", head + "h = 1\nDigit1 = %(h)s 5%\n", 5},
  };
  for (const PlaceCase& row : cases) {
    SCOPED_TRACE(row.what);
    Config config;
    ConfigError err;
    ASSERT_TRUE(testing::parse_into(row.file, "t", &config, &err));
    PackMode mode;
    ASSERT_TRUE(select_pack_mode(config, &mode, &err));
    BankData data;
    Diagnostics diagnostics;
    // The read has to fail here; a success would leave no error to compare.
    ASSERT_FALSE(read_digits(config, mode, &data, &err, &diagnostics));
    // Just the start is compared, because the words after the place differ from row to row.
    EXPECT_TRUE(err.message.starts_with("[Bank0] Digit1 (line " + std::to_string(row.line) + "): "))
        << err.message;
    // Has to be an ASSERT: indexing an empty list on the next line would be undefined behaviour.
    ASSERT_FALSE(diagnostics.shown.empty());
    EXPECT_EQ(diagnostics.shown[0].line, row.line);
  }
}

}  // namespace
}  // namespace bitloom
