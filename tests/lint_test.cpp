#include "config/lint.h"
#include "config/pack_lint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_text.h"
#include "no_break_hints.h"

namespace bitloom {
namespace {

using testing::narrow_no_break_hint;
using testing::no_break_hint;
using testing::section_no_break_hint;

// "LINE:COLUMN: MESSAGE" for each diagnostic, in order.
std::vector<std::string> warnings_of(const std::string& file) {
  Config config;
  ConfigError err;
  if (!testing::parse_into(file, "t", &config, &err)) return {"unreadable: " + err.message};
  Diagnostics diagnostics;
  warn_about_near_misses(config, &diagnostics);
  std::vector<std::string> out;
  for (const Diagnostic& d : diagnostics.shown) {
    out.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message);
  }
  return out;
}

struct LintCase {
  const char* what;
  std::string file;
  std::vector<std::string> warnings;
};

TEST(WarnAboutNearMisses, WarnsAboutNamesOneSlipAway) {
  const std::string exact = "; section names are matched exactly";
  const LintCase cases[] = {
      {"the names a run reads",
       "[DEFAULT]\nDigit1 = 1\n[Main]\npack = bank0\n[Bank0]\nDIGIT8 = 2\n[Bank1]\n",
       {}},
      {"sections one slip away",
       "[Main]\npack = bank0 bank1\n[Bnak0]\n[bank1]\n [Bank 0]\n[ Main ]\n[Bank11]\n",
       {"3:1: section [Bnak0] is never read: it is one typo away from [Bank0]" + exact,
        "4:1: section [bank1] is never read: it differs only in case from [Bank1]" + exact,
        "5:2: section [Bank 0] is never read: it differs only in blanks from [Bank0]" + exact,
        "6:1: section [ Main ] is never read: it differs only in blanks from [Main]" + exact,
        "7:1: section [Bank11] is never read: it is one typo away from [Bank1]" + exact}},
      // [Bank2] is one typo from either bank; [Bonk1] from Bank1 alone.
      {"a section one typo from two",
       "[Main]\npack = bank0\n[Bank2]\n[Bonk1]\n",
       {"3:1: section [Bank2] is never read: it is one typo away from [Bank0] and [Bank1]" + exact,
        "4:1: section [Bonk1] is never read: it is one typo away from [Bank1]" + exact}},
      {"sections of the file's own", "[Main]\npack = bank0\n[Notes]\n[Clock]\n[Ma]\n[Bank0xyz]\n", {}},
      // Without [Main] the run stops, and its error notes the near miss.
      {"a slip of Main when there is no Main", "[Mian]\npack = bank0\n", {}},
      {"keys one slip away, in every section read",
       "[DEFAULT]\nDigti3 = 1\n[Main]\npakc = 1\npack = bank0\n[Bank0]\nDigt1 = 1\nDigit9 = 2\nDIGIT0 = 3\n"
       "[Bank1]\n  igit8 = 4\n",
       {"2:1: key 'Digti3' in [DEFAULT] is never read: it is one typo away from 'Digit3'",
        "4:1: key 'pakc' in [Main] is never read: it is one typo away from 'pack'",
        "7:1: key 'Digt1' in [Bank0] is never read: it is one typo away from 'Digit1'",
        "8:1: key 'Digit9' in [Bank0] is never read: digits are numbered Digit1 to Digit8",
        "9:1: key 'DIGIT0' in [Bank0] is never read: digits are numbered Digit1 to Digit8",
        "11:3: key 'igit8' in [Bank1] is never read: it is one typo away from 'Digit8'"}},
      {"keys in a section no run reads", "[Main]\npack = bank0\n[Notes]\nDigt1 = 1\n", {}},
      // The [Bank0] header left out: the digits land in [Main], read by no run.
      {"digits under [Main]",
       "[Main]\npack = bank0\nDigit1 = 1, 2\ndigit8 = 3\nDigit9 = 4\n[Bank0]\nDigit3 = 4\n",
       {"3:1: key 'Digit1' in [Main] is never read: digits are read from [Bank0] and [Bank1]; is a header "
        "missing above it?",
        "4:1: key 'digit8' in [Main] is never read: digits are read from [Bank0] and [Bank1]; is a header "
        "missing above it?",
        "5:1: key 'Digit9' in [Main] is never read: digits are numbered Digit1 to Digit8"}},
      // DEFAULT's keys reach every section: Digit2 is Bank0's.
      {"a digit under DEFAULT", "[DEFAULT]\nDigit2 = 1\n[Main]\npack = bank0\n[Bank0]\n", {}},
      {"a digit under [Main] that a reference names",
       "[Main]\npack = bank0\nDigit1 = 1\n[Notes]\nx = %(digit1)s\n",
       {}},
      {"a C array's declaration as a key",
       "[Main]\npack = bank0\n[Bank0]\nconst uint8_t digit2[] = {0x01, 0x02};\nx[4] = 1\n[Notes]\ny[] = 2\n",
       {"4:1: key 'const uint8_t digit2[]' in [Bank0] is never read: it looks like a C array; write its "
        "items "
        "as the value of Digit1 to Digit8",
        "5:1: key 'x[4]' in [Bank0] is never read: it looks like a C array; write its items as the value of "
        "Digit1 to Digit8"}},
      // DEFAULT's keys are the file's helpers, whatever their names.
      {"a key ending in ']' under DEFAULT", "[DEFAULT]\nx[1] = 1\n[Main]\npack = bank0\n", {}},
      // A name is shown, not obeyed by the terminal.
      {"a control byte in a section one typo away",
       "[Main]\npack = bank0\n[Ban\x1B"
       "0]\n",
       {"3:1: section [Ban\\x1B0] is never read: it is one typo away from [Bank0]; section names are matched "
        "exactly"}},
      // Without pack the run stops, and its error notes the near miss.
      {"a slip of pack when there is no pack", "[Main]\npakc = bank0\n", {}},
      // A name that is read but for a non-breaking space at an end:
      // pack where it is read, [Main] and DEFAULT, a digit in a bank or
      // DEFAULT; not one inside the name, nor one of two slips, nor in a
      // section no run reads.
      {"keys that are read but for a non-breaking space",
       "[DEFAULT]\npack\xC2\xA0= bank1\n\xE2\x80\xAF"
       "digit4 = 1\n[Main]\npack = bank0\nDigit1\xC2\xA0= 1\n[Bank0]\npack\xC2\xA0= 2\n"
       "Dig\xC2\xA0it1 = 3\nDigit9\xC2\xA0= 4\n[Bank1]\n  Digit8 \xC2\xA0 \xC2\xA0= 5\n[Notes]\n"
       "Digit2\xC2\xA0= 6\n",
       {"2:1: key 'pack\\xC2\\xA0' in [DEFAULT] is never read as 'pack': " + no_break_hint,
        "3:1: key '\\xE2\\x80\\xAFdigit4' in [DEFAULT] is never read as 'Digit4': " + narrow_no_break_hint,
        "12:3: key 'Digit8 \\xC2\\xA0 \\xC2\\xA0' in [Bank1] is never read as 'Digit8': " + no_break_hint}},
      {"a key after two non-breaking spaces",
       "[Main]\npack = bank0\n[Bank0]\n\xC2\xA0\xC2\xA0"
       "Digit1 = 1\n",
       {"4:1: key '\\xC2\\xA0\\xC2\\xA0Digit1' in [Bank0] is never read as 'Digit1': " + no_break_hint}},
      {"a section that is read but for a non-breaking space",
       "[Main]\npack = bank0\n[\xC2\xA0Main]\n[Bank1 \xC2\xA0]\n[bank0\xC2\xA0]\n[Ba\xC2\xA0nk0]\n",
       {"3:1: section [\xC2\xA0Main] is never read as [Main]: " + section_no_break_hint("[Main]"),
        "4:1: section [Bank1 \xC2\xA0] is never read as [Bank1]: " + section_no_break_hint("[Bank1]")}},
      // Without pack or [Main] the run stops, and its error notes the slip.
      {"pack with a non-breaking space when there is no pack", "[Main]\npack\xC2\xA0= bank0\n", {}},
      {"[Main] with a non-breaking space when there is no [Main]", "[Main\xC2\xA0]\npack = bank0\n", {}},
      // A typo may fall on a name's first letter or its second: each
      // way keeps one of the read name's first two letters near the start.
      {"typos in a name's first two letters",
       "[Main]\npack = bank0\nQack = 1\nxpack = 1\n[Bank0]\nxDigit1 = 1\nXigit4 = 1\niDgit3 = 1\n[xMain]\n"
       "[Nain]\n[aBnk1]\n[  Bank0]\n",
       {"3:1: key 'Qack' in [Main] is never read: it is one typo away from 'pack'",
        "4:1: key 'xpack' in [Main] is never read: it is one typo away from 'pack'",
        "6:1: key 'xDigit1' in [Bank0] is never read: it is one typo away from 'Digit1'",
        "7:1: key 'Xigit4' in [Bank0] is never read: it is one typo away from 'Digit4'",
        "8:1: key 'iDgit3' in [Bank0] is never read: it is one typo away from 'Digit3'",
        "9:1: section [xMain] is never read: it is one typo away from [Main]" + exact,
        "10:1: section [Nain] is never read: it is one typo away from [Main]" + exact,
        "11:1: section [aBnk1] is never read: it is one typo away from [Bank1]" + exact,
        "12:1: section [  Bank0] is never read: it differs only in blanks from [Bank0]" + exact}},
      {"short and long keys",
       "[Main]\npack = bank0\n[Bank0]\npk = 1\nDigit10 = 1\nDigit123 = 2\n",
       {"5:1: key 'Digit10' in [Bank0] is never read: it is one typo away from 'Digit1'"}},
  };
  for (const LintCase& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(warnings_of(row.file), row.warnings);
  }
}

// A key that some %(name)s names is a helper of the file's own, not a slip.
// What counts as %(name)s is what substitution takes for one.
TEST(WarnAboutNearMisses, LeavesHelperKeysAlone) {
  const std::string head = "[Main]\npack = bank0\n[Bank0]\ndigi1 = 0x0F,\n";
  const std::vector<std::string> warned = {
      "4:1: key 'digi1' in [Bank0] is never read: it is one typo away from 'Digit1'"};
  const LintCase cases[] = {
      {"named by a value", head + "Digit1 = %(digi1)s\n", {}},
      {"named in any case", head + "Digit1 = %(DIGI1)s\n", {}},
      {"named after a %% and before text", head + "Digit1 = 5%%%(digi1)s, 1\n", {}},
      {"named on a continuation line", head + "Digit1 = 1,\n  2, %(digi1)s\n", {}},
      {"named by a section no run reads", head + "[Notes]\nx = %(digi1)s\n", {}},
      {"named in a remark", head + "# Digit1 = %(digi1)s later\n", {}},
      {"named by a DEFAULT key", "[DEFAULT]\nd = %(digi1)s\n" + head, {}},
      {"not named", head + "Digit1 = 1\n", warned},
      {"another name", head + "Digit1 = %(digi2)s\n", warned},
      // "%%" is a percent sign: "(digi1)s" after it is text.
      {"after %%", head + "Digit1 = %%(digi1)s\n", warned},
      // A reference's name ends at its first ')': this one names
      // "x %(digi1", and substitution would refuse it.
      {"inside a name that ends later", head + "Digit1 = %(x %(digi1)s\n", warned},
      {"without the s", head + "Digit1 = %(digi1)\n", warned},
      {"across a line end", head + "Digit1 = %(digi1\n  )s\n", warned},
  };
  for (const LintCase& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(warnings_of(row.file), row.warnings);
  }
}

// The words of pack, as select_pack_mode hands them on: "LINE:COLUMN:
// MESSAGE" for each warning.
std::vector<std::string> pack_warnings_of(const std::string& file) {
  Config config;
  ConfigError err;
  if (!testing::parse_into(file, "t", &config, &err)) return {"unreadable: " + err.message};
  PackMode mode;
  Diagnostics diagnostics;
  if (!select_pack_mode(config, &mode, &err, &diagnostics)) return {"refused: " + err.message};
  std::vector<std::string> out;
  for (const Diagnostic& d : diagnostics.shown) {
    out.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message);
  }
  return out;
}

TEST(WarnAboutPackValue, WarnsAboutWordsOneSlipFromABankWord) {
  const LintCase cases[] = {
      {"the bank words alone", "[Main]\npack = bank0 bank1\n", {}},
      {"words of the file's own", "[Main]\npack = mybank0, bank1 first\n", {}},
      {"a swap",
       "[Main]\npack = bank0 bnak1\n",
       {"2:14: pack word 'bnak1' is one typo away from bank1; pack selects bank0"}},
      // Anything but a letter or a digit parts words, non-ASCII bytes too.
      {"words parted by '+', '/' and a non-ASCII byte",
       "[Main]\npack = bank1+bnk0/\xC3\xA9"
       "Bank0\n",
       {"2:14: pack word 'bnk0' is one typo away from bank0; pack selects bank1",
        "2:21: pack word 'Bank0' differs only in case from bank0, and case matters; pack selects bank1"}},
      {"a word one typo from both",
       "[Main]\npack = bank0 bank2\n",
       {"2:14: pack word 'bank2' is one typo away from bank0 and bank1; pack selects bank0"}},
      {"a case slip of a bank that is selected as well",
       "[Main]\npack = bank0 BANK0\n",
       {"2:14: pack word 'BANK0' differs only in case from bank0, and case matters; pack selects bank0"}},
      // Made by substitution: the column is the value's.
      {"a word that a reference brings",
       "[Main]\nb = bnak1\npack = bank0 %(b)s\n",
       {"3:8: pack word 'bnak1' is one typo away from bank1; pack selects bank0"}},
      {"a '#' glued to a word",
       "[Main]\npack = bank0#bank1\n",
       {"2:8: pack value 'bank0#bank1' holds '#', which starts no remark after a value: the whole text "
        "counts and selects bank0 and bank1; put a remark on a line of its own"}},
  };
  for (const LintCase& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(pack_warnings_of(row.file), row.warnings);
  }
}

TEST(NoteNearMisses, NotesSlipsOfMainAndPack) {
  Config config;
  ConfigError err;
  ASSERT_TRUE(
      testing::parse_into("[DEFAULT]\nPakc = 1\n\xE2\x80\xAFPACK = 3\n[main]\n[Main ]\n[Bank0]\n"
                          "[Mainly]\n[\xC2\xA0Main]\n[Main]\npcak = 2\npack\xC2\xA0= 4\n",
                          "t", &config, &err));
  Diagnostics diagnostics;
  note_near_misses_of_main(config, &diagnostics);
  note_near_misses_of_pack(config, config.sections.at("Main"), &diagnostics);
  std::vector<std::string> got;
  for (const Diagnostic& d : diagnostics.shown) {
    EXPECT_EQ(d.severity, Severity::note);
    got.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message);
  }
  const std::vector<std::string> expected = {
      "4:1: [main] differs only in case from [Main]",
      "5:1: [Main ] differs only in blanks from [Main]",
      "8:1: [\xC2\xA0Main] is never read as [Main]: " + section_no_break_hint("[Main]"),
      "10:1: 'pcak' is one typo away from 'pack'",
      "11:1: 'pack\\xC2\\xA0' is never read as 'pack': " + no_break_hint,
      "2:1: 'Pakc' is one typo away from 'pack'",
      "3:1: '\\xE2\\x80\\xAFPACK' is never read as 'pack': " + narrow_no_break_hint,
  };
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace bitloom
