#include "config/data_left_out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bitloom {
namespace {

// The warnings, in compiler form, that a data file's text earns.
std::vector<std::string> left_out_warnings(const std::string& text) {
  ConfigError error;
  const std::optional<Config> config = read_config_text(text, "f.ini", &error, nullptr, is_lpc_section);
  PackMode mode;
  BankData bank_data;
  if (!config || !select_pack_mode(*config, &mode, &error) ||
      !read_digits(*config, mode, &bank_data, &error)) {
    return {"not read: " + error.message};
  }
  Diagnostics diagnostics;
  warn_about_data_left_out(*config, mode, bank_data, &diagnostics);
  std::vector<std::string> lines;
  for (const Diagnostic& diagnostic : diagnostics.shown)
    lines.push_back(diagnostic_line("f.ini", diagnostic));
  return lines;
}

TEST(DataLeftOut, WarnsOfABlankImageAndOfBanksPackLeavesOut) {
  const std::string blank = "f.ini: warning: the selected banks hold no data; the image is blank";
  struct Case {
    std::string text;
    std::vector<std::string> warnings;
  };
  const std::vector<Case> cases = {
      {"[Main]\npack = bank0\n[Bank0]\nDigit1 = 1\n", {}},
      {"[Main]\npack = bank0\n", {blank}},
      {"[Main]\npack = bank0 bank1\n[Bank0]\nDigit1 = ()\n[Bank1]\nDIGIT8 = ()\n", {blank}},
      // a zero is data: its lane differs from an empty digit's
      {"[Main]\npack = bank1\n[Bank1]\nDigit3 = 0\n", {}},
      {"[Main]\npack = bank0\n[Bank1]\nDigit1 = (0x01,)\n",
       {blank, "f.ini:3:1: warning: [Bank1] has digits, but pack selects bank0 only; they are not packed"}},
      {"[Main]\npack = bank1\n[Bank1]\nDigit1 = 1\n\n[Bank0]\ndigit8 = 2\n",
       {"f.ini:6:1: warning: [Bank0] has digits, but pack selects bank1 only; they are not packed"}},
      // found by name alone: a value that can't be read is still never read
      {"[Main]\npack = bank1\n[Bank1]\nDigit1 = 1\n[Bank0]\nDigit2 = %(nowhere)s 0x1G\n",
       {"f.ini:5:1: warning: [Bank0] has digits, but pack selects bank1 only; they are not packed"}},
      // keys lent by DEFAULT, and keys that aren't digits, are no data of the bank
      {"[DEFAULT]\nDigit1 = 1\n[Main]\npack = bank1\n[Bank0]\nnote = 1\nDigit9 = 1\n[Bank1]\n", {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(left_out_warnings(row.text), row.warnings);
  }
}

}  // namespace
}  // namespace bitloom
