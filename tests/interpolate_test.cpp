#include "config/interpolate.h"

#include <gtest/gtest.h>

#include "config_text.h"

#include <string>

namespace bitloom {
namespace {

struct SubstituteCase {
  const char* what;
  std::string file;      // the value taken is Digit1 of [Bank0]
  std::string expected;  // the expanded value, or "error: " and the reason
};

std::string expand(const std::string& file) {
  Config config;
  ConfigError read_err;
  if (!testing::parse_into(file, "t", &config, &read_err)) return "unreadable: " + read_err.message;
  const ConfigSection& bank = config.sections.at("Bank0");
  std::string out;
  std::string err;
  const TextSink append = [&](std::string_view piece) { out += piece; };
  if (!substitute(config, bank, *find_entry(config, bank, "digit1"), append, &err)) return "error: " + err;
  return out;
}

TEST(Substitute, ExpandsReferencesAndPercentSigns) {
  const SubstituteCase cases[] = {
      {"no signs", "[Bank0]\nDigit1 = 1, 2\n", "1, 2"},
      {"double percent", "[Bank0]\nDigit1 = 100%%\n", "100%"},
      {"same section", "[Bank0]\nhead = 1, 2\nDigit1 = (%(head)s, 3)\n", "(1, 2, 3)"},
      {"name without case", "[Bank0]\nHead = 7\nDigit1 = %(HEAD)s\n", "7"},
      {"from DEFAULT", "[DEFAULT]\nhead = 9\n[Bank0]\nDigit1 = %(head)s,\n", "9,"},
      {"section beats DEFAULT", "[DEFAULT]\nh = 1\n[Bank0]\nh = 2\nDigit1 = %(h)s\n", "2"},
      {"DEFAULT value sees the taking section", "[DEFAULT]\nd = %(h)s\n[Bank0]\nh = 5\nDigit1 = %(d)s\n",
       "5"},
      {"chains", "[Bank0]\na = 1\nb = %(a)s,%(a)s\nDigit1 = %(b)s;%(b)s\n", "1,1;1,1"},
      {"percent inside a reference", "[Bank0]\na = 5%%\nDigit1 = %(a)s\n", "5%"},
      {"multi-line", "[Bank0]\na = 1,\n  2\nDigit1 = %(a)s,\n  3\n", "1,\n2,\n3"},
  };
  for (const SubstituteCase& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(expand(row.file), row.expected);
  }
}

TEST(Substitute, RefusesBadReferences) {
  const SubstituteCase cases[] = {
      {"stray percent", "[Bank0]\nDigit1 = 5%\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%' in 'Digit1' (line 2)"},
      {"percent before text", "[Bank0]\nDigit1 = %d\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%d' in 'Digit1' (line 2)"},
      {"unclosed", "[Bank0]\nDigit1 = %(a\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%(a' in 'Digit1' (line 2)"},
      {"no s", "[Bank0]\na=1\nDigit1 = %(a)d\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%(a)d' in 'Digit1' (line 3)"},
      {"empty name", "[Bank0]\nDigit1 = %()s\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%()s' in 'Digit1' (line 2)"},
      {"fault in a referenced key", "[Bank0]\na = 5%\nDigit1 = %(a)s\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%' in 'a' (line 2)"},
      {"missing key", "[Bank0]\nDigit1 = %(nope)s\n",
       "error: %(nope)s in 'Digit1' (line 2) names no key in [Bank0] or [DEFAULT]"},
      {"self reference", "[Bank0]\nDigit1 = %(digit1)s\n",
       "error: %(digit1)s in 'Digit1' (line 2) leads back to itself"},
      {"loop of two", "[Bank0]\na = %(b)s\nb = x%(a)s\nDigit1 = %(a)s\n",
       "error: %(a)s in 'b' (line 3) leads back to itself"},
  };
  for (const SubstituteCase& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(expand(row.file), row.expected);
  }
}

TEST(Substitute, FollowsADeepChainWithoutRecursion) {
  std::string file = "[Bank0]\nk0 = 1\n";
  for (int i = 1; i <= 10000; ++i) {
    file += "k" + std::to_string(i) + " = %(k" + std::to_string(i - 1) + ")s\n";
  }
  file += "Digit1 = %(k10000)s,\n";
  EXPECT_EQ(expand(file), "1,");
}

// Thirty levels of ten references each would be 10^30 bytes: the cap must
// stop it long before memory runs out, and quickly.
TEST(Substitute, StopsASubstitutionBomb) {
  std::string file = "[Bank0]\nk0 = 0x01,\n";
  for (int i = 1; i <= 30; ++i) {
    std::string refs;
    for (int j = 0; j < 10; ++j) refs += "%(k" + std::to_string(i - 1) + ")s";
    file += "k" + std::to_string(i) + " = " + refs + "\n";
  }
  file += "Digit1 = %(k30)s\n";
  EXPECT_EQ(expand(file), "error: substitution makes the value longer than 64 MiB");
}

// Keys that expand to nothing cost nothing to repeat, however often they are
// named; without memoising this would take 2^40 steps.
TEST(Substitute, ReusesExpandedKeys) {
  std::string file = "[Bank0]\nk0 =\n";
  for (int i = 1; i <= 40; ++i) {
    file +=
        "k" + std::to_string(i) + " = %(k" + std::to_string(i - 1) + ")s%(k" + std::to_string(i - 1) + ")s\n";
  }
  file += "Digit1 = (%(k40)s)\n";
  EXPECT_EQ(expand(file), "()");
}

}  // namespace
}  // namespace bitloom
