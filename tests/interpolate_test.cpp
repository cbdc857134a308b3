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

std::string expand(const std::string& file, const SubstitutionLimits& limits = {}) {
  Config config;
  ConfigError read_err;
  if (!testing::parse_into(file, "t", &config, &read_err)) return "unreadable: " + read_err.message;
  const ConfigSection& bank = config.sections.at("Bank0");
  std::string out;
  ValueFault err;
  const TextSink append = [&](std::string_view piece, const ConfigEntry*) { out += piece; };
  if (!substitute(config, bank, *find_entry(config, bank, "digit1"), append, &err, limits)) {
    return "error: " + err.reason;
  }
  return out;
}

// The one reading of "%%" and "%(name)s": a line cut into its tokens,
// each shown as kind:text (and =name for a reference).
std::string tokens_of(std::string_view line) {
  std::string out;
  while (!line.empty()) {
    const ValueToken token = first_token(line);
    const char* kinds[] = {"text", "percent", "ref", "stray"};
    out += std::string(out.empty() ? "" : " ") + kinds[static_cast<int>(token.kind)] + ":" +
           std::string(token.written);
    if (token.kind == ValueToken::Kind::reference) out += "=" + std::string(token.name);
    line.remove_prefix(token.written.size());
  }
  return out;
}

TEST(FirstToken, CutsALineIntoTextPercentSignsAndReferences) {
  struct Case {
    std::string line;
    std::string tokens;
  };
  const Case cases[] = {
      {"1, 2", "text:1, 2"},
      {"100%%", "text:100 percent:%%"},
      {"%%%%", "percent:%% percent:%%"},
      {"(%(head)s, 3)", "text:( ref:%(head)s=head text:, 3)"},
      {"%(a)s%(b)s", "ref:%(a)s=a ref:%(b)s=b"},
      {"%%(a)s", "percent:%% text:(a)s"},
      {"%%%(a)s", "percent:%% ref:%(a)s=a"},
      {"%(a b.c)s", "ref:%(a b.c)s=a b.c"},
      {"%(averylongname)s", "ref:%(averylongname)s=averylongname"},
      // The name ends at the first ')', which must be followed by 's'.
      {"%(a%(b)s", "ref:%(a%(b)s=a%(b"},
      {"%(a)x)s", "stray:% text:(a)x)s"},
      {"%()s", "stray:% text:()s"},
      {"%(a", "stray:% text:(a"},
      {"%(a)", "stray:% text:(a)"},
      {"5%", "text:5 stray:%"},
      {"%d%%", "stray:% text:d percent:%%"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(tokens_of(row.line), row.tokens);
  }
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
       "error: a '%' must be written '%%' or start '%(name)s', got '%'"},
      {"percent before text", "[Bank0]\nDigit1 = %d\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%d'"},
      {"unclosed", "[Bank0]\nDigit1 = %(a\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%(a'"},
      {"no s", "[Bank0]\na=1\nDigit1 = %(a)d\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%(a)d'"},
      {"empty name", "[Bank0]\nDigit1 = %()s\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%()s'"},
      {"fault in a referenced key", "[Bank0]\na = 5%\nDigit1 = %(a)s\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%' in [Bank0] a (line 2)"},
      {"stray percent on a later line", "[Bank0]\nDigit1 = 1,\n  5%\n",
       "error: a '%' must be written '%%' or start '%(name)s', got '%'"},
      {"missing key on a later line", "[Bank0]\nDigit1 = 1,\n  %(nope)s\n",
       "error: %(nope)s names no key in [Bank0] or [DEFAULT]"},
      {"self reference on a later line", "[Bank0]\nDigit1 = 1,\n  %(digit1)s\n",
       "error: %(digit1)s leads back to itself"},
      {"missing key", "[Bank0]\nDigit1 = %(nope)s\n", "error: %(nope)s names no key in [Bank0] or [DEFAULT]"},
      {"self reference", "[Bank0]\nDigit1 = %(digit1)s\n", "error: %(digit1)s leads back to itself"},
      {"loop of two", "[Bank0]\na = %(b)s\nb = x%(a)s\nDigit1 = %(a)s\n",
       "error: %(a)s in [Bank0] b (line 3) leads back to itself"},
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

// A chain `depth` deep in which every level adds `level` to the text below
// it: k0 = level, k1 = %(k0)s level, ..., Digit1 = %(k<depth>)s.
std::string chain_file(int depth, const std::string& level) {
  std::string file = "[Bank0]\nk0 = " + level + "\n";
  for (int i = 1; i <= depth; ++i) {
    file += "k" + std::to_string(i) + " = %(k" + std::to_string(i - 1) + ")s" + level + "\n";
  }
  return file + "Digit1 = %(k" + std::to_string(depth) + ")s\n";
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// The limit counts the text that reaches the digit reader, once: not the
// text of each level again at every level above it.
TEST(Substitute, CountsTheTextOnceWhateverTheDepth) {
  struct Case {
    const char* what;
    int depth;
    std::string level;
  };
  const Case cases[] = {
      // 131 levels of 3,000 items: about 1.2 MB in the end, but 76 MB if
      // each level's text were counted again at every level above it.
      {"130 deep, 3,000 items a level", 130, repeated("1, ", 2999) + "1,"},
      // 16 KB in the end; 67 MB counted once per level.
      {"8,200 deep, two bytes a level", 8200, ",1"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    const std::string got = expand(chain_file(row.depth, row.level));
    const std::string expected = repeated(row.level, static_cast<std::size_t>(row.depth) + 1);
    // Compared whole, but only a short start is shown: the texts are long.
    EXPECT_TRUE(got == expected) << got.size() << " bytes: " << got.substr(0, 80) << "; expected "
                                 << expected.size() << " bytes";
  }
}

// Both limits, set low so that each row is quick: the text the references
// add, and the referenced text read in all.
TEST(Substitute, StopsAtEitherLimit) {
  struct Case {
    const char* what;
    std::string file;
    SubstitutionLimits limits;
    std::string expected;
  };
  const std::string remarks = repeated("# a remark line\n", 100);  // 1,600 bytes read, none given
  const Case cases[] = {
      {"text just within", "[Bank0]\na = 12345\nDigit1 = %(a)s%(a)s\n", {10, 1000}, "1234512345"},
      {"text one byte over",
       "[Bank0]\na = 12345\nDigit1 = %(a)s%(a)s,\n",
       {9, 1000},
       "error: substitution makes the value longer than 9 bytes"},
      {"own text is not counted", "[Bank0]\na = 1\nDigit1 = 2345678901%(a)s\n", {1, 1000}, "23456789011"},
      {"work counts every expansion of a long value that gives one byte",
       "[Bank0]\na = 1\n" + remarks + "  ,\nb = %(a)s%(a)s\nDigit1 = %(b)s%(b)s\n",
       {100, 5000},
       "error: substitution reads more than 5000 bytes of referenced values; the references repeat too "
       "often"},
      {"the same within its work",
       "[Bank0]\na = 1\n" + remarks + "  ,\nb = %(a)s%(a)s\nDigit1 = %(b)s\n",
       {100, 5000},
       "1\n,1\n,"},
      {"work counts references to empty text",
       "[Bank0]\ne =\nDigit1 = " + repeated("%(e)s", 20) + "\n",
       {100, 19},
       "error: substitution reads more than 19 bytes of referenced values; the references repeat too often"},
      {"the same within its work", "[Bank0]\ne =\nDigit1 = " + repeated("%(e)s", 20) + "\n", {100, 20}, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(expand(row.file, row.limits), row.expected);
  }
}

// References are measured before their text is made, and each key only
// once; what is refused must still be the first fault the expansion meets,
// whether a limit or a fault of the text, and whether the limit falls in a
// key met for the first time or in one stepped over as measured.
TEST(Substitute, MeetsFaultsInTheExpansionsOrder) {
  struct Case {
    const char* what;
    std::string file;
    SubstitutionLimits limits;
    std::string expected;
  };
  const std::string too_long = "error: substitution makes the value longer than 10 bytes";
  const std::string missing = "error: %(x)s in [Bank0] c (line 4) names no key in [Bank0] or [DEFAULT]";
  const Case cases[] = {
      {"the limit before a missing key",
       "[Bank0]\na = 12345\nDigit1 = %(a)s%(a)s%(a)s%(x)s\n",
       {10, 1000},
       too_long},
      {"a missing key before the limit",
       "[Bank0]\na = 12345\nDigit1 = %(a)s%(x)s%(a)s%(a)s\n",
       {10, 1000},
       "error: %(x)s names no key in [Bank0] or [DEFAULT]"},
      // c gives b twice (12 bytes) before its %(x)s: the second b passes 10.
      {"the limit inside a key measured before",
       "[Bank0]\na = 123\nb = %(a)s%(a)s\nc = %(b)s%(b)s%(x)s\nDigit1 = %(c)s\n",
       {10, 1000},
       too_long},
      {"the same key's fault within the limit",
       "[Bank0]\na = 123\nb = %(a)s%(a)s\nc = %(b)s%(b)s%(x)s\nDigit1 = %(c)s\n",
       {20, 1000},
       missing},
      {"a stray '%' after the limit",
       "[Bank0]\na = 123456\nb = %(a)s%(a)s5%\nDigit1 = %(b)s\n",
       {10, 1000},
       too_long},
      {"a loop after the limit",
       "[Bank0]\na = 123456\nb = %(a)s%(a)s%(b)s\nDigit1 = %(b)s\n",
       {10, 1000},
       too_long},
      // Each %(b)s reads b (10 bytes) and its two %(a)s, 1 + 2 each: 17,
      // whether b is met for the first time or stepped over as measured.
      {"work one past the limit",
       "[Bank0]\na = 12\nb = %(a)s%(a)s\nDigit1 = %(b)s%(b)s%(b)s\n",
       {100, 50},
       "error: substitution reads more than 50 bytes of referenced values; the references repeat too often"},
      {"work at the limit",
       "[Bank0]\na = 12\nb = %(a)s%(a)s\nDigit1 = %(b)s%(b)s%(b)s\n",
       {100, 51},
       "121212121212"},
      {"text one past the limit",
       "[Bank0]\na = 12\nb = %(a)s%(a)s\nDigit1 = %(b)s%(b)s%(b)s\n",
       {11, 1000},
       "error: substitution makes the value longer than 11 bytes"},
      {"text at the limit",
       "[Bank0]\na = 12\nb = %(a)s%(a)s\nDigit1 = %(b)s%(b)s%(b)s\n",
       {12, 1000},
       "121212121212"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(expand(row.file, row.limits), row.expected);
  }
}

// The text of a reference that would pass a limit never reaches the sink:
// only the value's own text before it does.
TEST(Substitute, GivesNoTextOfAReferenceThatPassesALimit) {
  Config config;
  ConfigError read_err;
  ASSERT_TRUE(testing::parse_into("[Bank0]\na = 12345\nb = %(a)s%(a)s%(a)s\nDigit1 = 1, %(b)s\n", "t",
                                  &config, &read_err));
  const ConfigSection& bank = config.sections.at("Bank0");
  std::string out;
  ValueFault err;
  const TextSink append = [&](std::string_view piece, const ConfigEntry*) { out += piece; };
  EXPECT_FALSE(substitute(config, bank, *find_entry(config, bank, "digit1"), append, &err, {10, 1000}));
  EXPECT_EQ(err.reason, "substitution makes the value longer than 10 bytes");
  EXPECT_EQ(out, "1, ");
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
  EXPECT_EQ(
      expand(file),
      "error: substitution reads keys' values again more than 256 KiB; the references repeat too often");
}

// Only what is read again counts toward the third limit: a key named a
// second time, its own text and one for the reference, and every key
// below it. Reading each key once is bounded by the file itself.
TEST(Substitute, CountsOnlyWhatIsReadAgain) {
  struct Case {
    const char* what;
    std::string file;
    std::size_t repeated;
    std::string expected;
  };
  const auto refused = [&](const std::string& size) {
    return "error: substitution reads keys' values again more than " + size +
           "; the references repeat too often";
  };
  // b is "%(a)s%(a)s", 10 bytes. The first %(b)s reads b and a once, then
  // a again: 1 + 2 = 3. Each later %(b)s reads b again, 1 + 10, and both of
  // its %(a)s, 3 each: 17. Three of them: 3 + 17 + 17 = 37.
  const std::string three_b = "[Bank0]\na = 12\nb = %(a)s%(a)s\nDigit1 = %(b)s%(b)s%(b)s\n";
  const Case cases[] = {
      {"a chain read once costs nothing", "[Bank0]\na = 1\nb = %(a)s\nc = %(b)s\nDigit1 = %(c)s\n", 0, "1"},
      {"a key named twice", "[Bank0]\na = 1\nDigit1 = %(a)s%(a)s\n", 1, refused("1 bytes")},
      {"the same within the limit", "[Bank0]\na = 1\nDigit1 = %(a)s%(a)s\n", 2, "11"},
      {"a key read again counts its keys below", three_b, 37, "121212121212"},
      {"one byte past", three_b, 36, refused("36 bytes")},
      {"an empty key named again costs its reference", "[Bank0]\ne =\nDigit1 = 1%(e)s%(e)s%(e)s\n", 2, "1"},
      {"the same one past", "[Bank0]\ne =\nDigit1 = 1%(e)s%(e)s%(e)s\n", 1, refused("1 bytes")},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(expand(row.file, {std::size_t{64} << 20, std::size_t{1} << 30, row.repeated}), row.expected);
  }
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
