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

// A name is shown whole up to 60 bytes; past that it is cut, and its size
// given, so one name can't fill the terminal. Control bytes are escaped
// after the cut, so "\x0A" stands for one byte of the 60.
TEST(Names, LabelsCutLongNamesAndGiveTheirSize) {
  struct Case {
    const char* what;
    std::string name;
    std::string section;
    std::string reference;
  };
  const std::string sixty(60, 'k');
  const Case cases[] = {
      {"short", "stop", "[stop]", "%(stop)s"},
      {"60 bytes, whole", sixty, "[" + sixty + "]", "%(" + sixty + ")s"},
      {"61 bytes, cut", sixty + "x", "[" + sixty + "...] (61 bytes long)",
       "%(" + sixty + "...)s (61 bytes long)"},
      {"5 MB, cut", std::string(5'000'000, 'k'), "[" + sixty + "...] (5000000 bytes long)",
       "%(" + sixty + "...)s (5000000 bytes long)"},
      {"a control byte inside the 60", std::string(59, 'k') + "\n" + "tail",
       "[" + std::string(59, 'k') + "\\x0A...] (64 bytes long)",
       "%(" + std::string(59, 'k') + "\\x0A...)s (64 bytes long)"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(section_label(row.name), row.section);
    EXPECT_EQ(reference_label(row.name), row.reference);
  }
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
