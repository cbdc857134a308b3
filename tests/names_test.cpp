#include "config/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bitloom {
namespace {

TEST(Names, DigitKeysCountFromOne) {
  EXPECT_EQ(digit_key(0), "Digit1");
  EXPECT_EQ(digit_key(7), "Digit8");
}

TEST(Names, PackWordsAreTheBanksInLowerCase) {
  EXPECT_EQ(pack_word("Bank0"), "bank0");
  EXPECT_EQ(pack_word("Bank1"), "bank1");
}

// The report's words, joined with "and"; the unpacked file's pack value is
// joined with a blank instead, and is tested with the writer.
TEST(Names, BankWordsJoinWithAnd) {
  struct Case {
    std::vector<std::string> banks;
    std::string words;
  };
  const Case cases[] = {
      {{"Bank0", "Bank1"}, "bank0 and bank1"},
      {{"Bank0"}, "bank0"},
      {{"Bank1"}, "bank1"},
      {{}, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.words);
    EXPECT_EQ(bank_words(PackMode{row.banks, 128}), row.words);
  }
}

}  // namespace
}  // namespace bitloom
