// What bitloom says on stderr about an LPC data file: one row per message,
// each line worked out by hand (line and column count from 1, the column in
// bytes). The report on stdout keeps its one Error line; the rows check the
// status and, for a stop, that line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "config/diagnostics.h"
#include "no_break_hints.h"
#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;
using namespace std::string_literals;

// One run of the binary and what it must say. The rows give their values by position, so a field
// moved or put in the middle shifts the meaning of the whole table; a new field belongs at the end
// with a default. The file goes to disk, the run's stderr is split into lines and held against
// `lines`, the exit status against `status`, and for a stop the last line of stdout against
// `error`.
struct DiagnosticCase {
  // Names the row in a failure's trace. It is also a key: the row about twenty errors is looked up
  // by this text after the table is built, so its title can't be reworded in one place alone.
  const char* what;
  // A std::string because some files hold NUL bytes, as the UTF-16 rows do. A plain literal turned
  // into a string ends at its first NUL, so such a row needs the `s` suffix, a constructor with a
  // length, or utf16(), or the test would write a shorter file than the row shows.
  std::string file;                // bitloom.ini
  // Order and number count. One fault can take several lines: an item taken from another key has
  // its error at the reference, 6:13 for the second item of "Digit4 = 1, %(stop)s", then a note at
  // 2:14 where "stop = 0x0F, 0o9" writes it. An empty list demands an empty stderr, save in the
  // row of twenty errors, whose lines are filled in at the end of cases().
  std::vector<std::string> lines;  // stderr, line by line
  // 1 when the run stops on an error, 0 when it goes through, with warnings or with none. The
  // value also decides whether stdout is looked at: with 0 the row says nothing about the report.
  int status = 1;
  // Compared with the whole last line of stdout, so it carries the "Error: " at its start. It
  // often says less than stderr does, and it names one fault where stderr may list several: the
  // first one in the file's order for a list of bad items. Rows with status 0 leave it empty and
  // it isn't read.
  std::string error = "";  // the report's Error line, for a stop
};

// Builds lists long enough to overrun a digit. repeated("1, ", 130) ends in a comma and a blank,
// and its row still expects 130 bytes, so the closing comma adds no item. repeated("0, ", 127)
// followed by "0x80, 0x80" puts the first 0x80 at byte 128, the last that fits, and the second at
// 129, which is over. A count of zero or less gives an empty string.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// "x1, x2, ..., x<n>, "
std::string bad_items(int n) {
  // The number in each item makes its message differ from its neighbours', so a skipped or doubled
  // error shows up. The width matters to the caller: x1 to x9 with their comma and blank take 4
  // bytes and x10 onwards 5, and the expected columns are stepped by these widths. With n below 1
  // the list is empty.
  std::string out;
  // The last item gets its comma too. The row made with 22 items expects 22 errors in all, so that
  // comma must not be reported as a missing number.
  for (int i = 1; i <= n; ++i) out += "x" + std::to_string(i) + ", ";
  return out;
}

// Splits at '\n' and drops it. A line break at the end opens no further line, so "a\nb\n" and
// "a\nb" both give two lines, while "a\n\nb" gives three, the middle one empty. Empty text gives
// no lines at all, which is what a row with an empty list is compared with. A check that must see
// the final line break has to compare the whole string instead.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  // `start` is the first byte of the line to come. When the text ends in a line break, the step
  // past it lands on text.size() and the loop stops there, which is why no empty line is added at
  // the end.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    // Without a further line break `end` is npos, and npos - start is still far more than the
    // bytes left, so substr takes the rest of the text. For "a\nbc" the second round begins at 2
    // and gets "bc".
    lines.push_back(text.substr(start, end - start));
    // The last line needs its own case: npos + 1 wraps round to 0, and the loop would start again
    // from the first line and not end.
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// ASCII text as UTF-16 writes it, a NUL beside every byte.
std::string utf16(const std::string& ascii, bool big_endian) {
  // Twice as long as the input: "[M" becomes '[', NUL, 'M', NUL in little-endian order and NUL,
  // '[', NUL, 'M' in big-endian. Line ends are widened like the rest. No byte-order mark is
  // written, so a row that wants one puts it in front, and a character beyond ASCII has to be
  // joined in as raw bytes, as the en dash is with "\x13\x20", low byte first.
  std::string out;
  // The braces matter: they make a string of the two characters listed. With parentheses,
  // std::string('\0', c) would mean c repeated zero times, an empty string, and the big-endian
  // text would vanish.
  for (const char c : ascii) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

// U+FEFF with its low byte first. The ROM image row begins with the same two bytes, 0xFF 0xFE, and
// still expects to be called an image, so a file of 2048 bytes that passes for an image must be
// recognised as one before this mark is believed.
const std::string utf16_le_bom = "\xFF\xFE";
// The same code point with its high byte first. The image with a bad bit in its lead byte begins
// with 0xFE 0xFF too, which makes it the counterpart for this byte order: if the mark were looked
// at first, that row would get the UTF-16 message.
const std::string utf16_be_bom = "\xFE\xFF";

// The ending for a refused item whose text suggests no better mend, such as 'x', 'zz' or '0o9'. It
// opens with its own "; ", so it is joined straight onto "is not a number", and whatever follows,
// such as the remark about text from more than one key, comes after it. Items with a recognisable
// slip, such as a C suffix or a missing comma, get a colon and their own advice in its place.
const std::string item_hint = "; an item is a whole number such as 12, -3, 0x1F, 0o17 or 0b101";

// The table, finished off by code for the one row whose lines are too many to write out. In a
// row's text, a literal is broken after a hex escape when the next character is itself a hex
// digit: "\xA0" and "2" stand apart because "\xA02" would be read as one escape, and "\xC2\xA0" is
// split from "DIGIT2" for its D. Joining such pieces changes the bytes or fails to compile.
std::vector<DiagnosticCase> cases() {
  // Columns follow from counting the bytes in front. "pack = " is 7 bytes, so a value there begins
  // at column 8; "Digit1 = " is 9, so the first item is at 10 and, in "Digit1 = 1, 010", the
  // second at 13. A tab is one byte, which puts the 2 of "\t2" at column 2. A UTF-8 minus sign is
  // three: with the digit, comma and blank after it the item takes 6 bytes, and the next begins at
  // 16. A change to a row's file therefore moves the positions expected after it.
  std::vector<DiagnosticCase> rows = {
      // --- the pack key ---
      {"pack names no bank",
       "[Main]\npack = Bank0\n",
       {"bitloom.ini:2:8: error: pack value 'Bank0' names no bank; write bank0, bank1, or both (bank0 "
        "bank1), in "
        "lower case: case matters"},
       1,
       "Error: pack value is wrong"},
      {"no [Main] at all",
       "",
       {"bitloom.ini: error: no [Main] section; put 'pack = bank0' (or bank1, or bank0 bank1) under a [Main] "
        "header"},
       1,
       "Error: pack option is not defined"},
      {"no [Main], a near miss",
       "# clock\n\n[main]\npack = bank0\n",
       {"bitloom.ini: error: no [Main] section; put 'pack = bank0' (or bank1, or bank0 bank1) under a [Main] "
        "header",
        "bitloom.ini:3:1: note: [main] differs only in case from [Main]"},
       1,
       "Error: pack option is not defined"},
      {"[Main] without pack, a near miss",
       "[Main]\n  pakc = bank0\n",
       {"bitloom.ini:1:1: error: [Main] has no pack key; add 'pack = bank0' (or bank1, or bank0 bank1)",
        "bitloom.ini:2:3: note: 'pakc' is one typo away from 'pack'"},
       1,
       "Error: pack option is not defined"},
      {"pack with ';'",
       "[Main]\npack = bank0 ; bank1 later\n",
       {"bitloom.ini:2:8: warning: pack value 'bank0 ; bank1 later' holds ';', which starts no remark after "
        "a "
        "value: the whole text counts and selects bank0 and bank1; put a remark on a line of its own",
        "bitloom.ini: warning: the selected banks hold no data; the image is blank"},
       0},
      {"pack with ' #'",
       "[Main]\npack=bank1 # for the clock\n",
       {"bitloom.ini:2:6: warning: pack value 'bank1 # for the clock' holds '#', which starts no remark "
        "after a "
        "value: the whole text counts and selects bank1; put a remark on a line of its own",
        "bitloom.ini: warning: the selected banks hold no data; the image is blank"},
       0},
      // The banks are found by a substring test: a word one slip from a
      // bank word selects nothing, and nothing else would say so.
      {"a typo in a word of pack",
       "[Main]\npack = bank0 bnak1\n[Bank0]\nDigit1 = 1,\n[Bank1]\nDigit1 = 2,\n",
       {"bitloom.ini:2:14: warning: pack word 'bnak1' is one typo away from bank1; pack selects bank0",
        "bitloom.ini:5:1: warning: [Bank1] has digits, but pack selects bank0 only; they are not packed"},
       0},
      {"words of pack split at a '+', one differing in case",
       "[Main]\npack = bank0+Bank1\n[Bank0]\nDigit1 = 1,\n",
       {"bitloom.ini:2:14: warning: pack word 'Bank1' differs only in case from bank1, and case matters; "
        "pack "
        "selects bank0"},
       0},
      {"pack with a '#' glued to a word",
       "[Main]\npack = bank0#bank1\n[Bank0]\nDigit1 = 1,\n",
       {"bitloom.ini:2:8: warning: pack value 'bank0#bank1' holds '#', which starts no remark after a value: "
        "the whole text counts and selects bank0 and bank1; put a remark on a line of its own"},
       0},
      {"a selected bank whose keys hold no digit",
       "[Main]\npack = bank0 bank1\n[Bank0]\nWord1 = 1,\nD1 = 2,\n[Bank1]\nDigit1 = 2,\n",
       {"bitloom.ini:3:1: warning: [Bank0] is selected but has no digit key, so it packs blank: its keys "
        "'Word1' and 'D1' are never read; digits are Digit1 to Digit8"},
       0},
      {"a selected bank whose digits come from DEFAULT",
       "[DEFAULT]\nDigit2 = 3,\n[Main]\npack = bank0 bank1\n[Bank0]\nWord1 = 1,\n[Bank1]\nDigit1 = 2,\n",
       {},
       0},
      {"pack's reference names no key",
       "[Main]\npack = %(where)s\n",
       {"bitloom.ini:2:8: error: %(where)s names no key in [Main] or [DEFAULT]; add the key there, or mend "
        "the "
        "name"},
       1,
       "Error: [Main] pack (line 2): %(where)s names no key in [Main] or [DEFAULT]"},

      // --- items ---
      {"010",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 1, 010\n",
       {"bitloom.ini:4:13: error: [Bank0] Digit1: '010' is not a number: a decimal number can't begin with "
        "0; "
        "write "
        "0o10 for octal or 10 for decimal"},
       1,
       "Error: [Bank0] Digit1 (line 4): '010' is not a number"},
      {"08, which is no octal either",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = -08\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '-08' is not a number: a decimal number can't begin with "
        "0; "
        "write "
        "-8"},
       1,
       "Error: [Bank0] Digit1 (line 4): '-08' is not a number"},
      {"a remark after a value",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 0x01, 0x02  # the end\n",
       {"bitloom.ini:4:16: error: [Bank0] Digit1: '0x02  # the end' is not a number: a remark can't follow a "
        "value "
        "on its line, so '#' and what follows are part of the value; put the remark on a line of its own"},
       1,
       "Error: [Bank0] Digit1 (line 4): '0x02  # the end' is not a number (items are separated by commas)"},
      {"a missing comma",
       "[Main]\npack = bank0\n[Bank0]\nDigit2 = (1 2)\n",
       {"bitloom.ini:4:11: error: [Bank0] Digit2: '1 2' is not a number: a comma is missing between '1' and "
        "'2'"},
       1,
       "Error: [Bank0] Digit2 (line 4): '1 2' is not a number (items are separated by commas)"},
      {"'(' on the line after an empty key",
       "[Main]\npack = bank0\n[Bank0]\nDigit3 =\n    (1, 2)\n",
       {"bitloom.ini:5:5: error: [Bank0] Digit3: '(1' is not a number: with nothing after the key's '=', the "
        "value "
        "begins with a line break and this '(' is part of the first item; put the '(' on the key line"},
       1,
       "Error: [Bank0] Digit3 (line 5): '(1' is not a number"},
      {"an item written in a DEFAULT key taken through %(name)s",
       "[DEFAULT]\nstop = 0x0F, 0o9\n[Main]\npack = bank1\n[Bank1]\nDigit4 = 1, %(stop)s\n",
       {"bitloom.ini:6:13: error: [Bank1] Digit4: '0o9' is not a number" + item_hint,
        "bitloom.ini:2:14: note: the item is written here, in 'stop', and reaches Digit4 through %(name)s"},
       1,
       "Error: [Bank1] Digit4 (line 6): '0o9' is not a number"},
      {"an item two references away, traced back",
       "[DEFAULT]\nstop = 0x0F, 0o9\n[Main]\npack = bank1\n[Bank1]\nmid = 1, %(stop)s\nDigit7 = %(mid)s\n",
       {"bitloom.ini:7:10: error: [Bank1] Digit7: '0o9' is not a number" + item_hint,
        "bitloom.ini:6:10: note: by way of 'mid', which takes %(stop)s here",
        "bitloom.ini:2:14: note: the item is written here, in 'stop', and reaches Digit7 through %(name)s"},
       1,
       "Error: [Bank1] Digit7 (line 7): '0o9' is not a number"},
      // As far as the trace follows references: each hop is noted.
      {"an item four references away, traced back",
       "[Main]\npack = bank0\n[Bank0]\nd = 0o9\nc = %(d)s\nb = %(c)s\na = %(b)s\nDigit1 = %(a)s\n",
       {"bitloom.ini:8:10: error: [Bank0] Digit1: '0o9' is not a number" + item_hint,
        "bitloom.ini:7:5: note: by way of 'a', which takes %(b)s here",
        "bitloom.ini:6:5: note: by way of 'b', which takes %(c)s here",
        "bitloom.ini:5:5: note: by way of 'c', which takes %(d)s here",
        "bitloom.ini:4:5: note: the item is written here, in 'd', and reaches Digit1 through %(name)s"},
       1,
       "Error: [Bank0] Digit1 (line 8): '0o9' is not a number"},
      // The trace reads references as substitution does: the name ends at
      // the first ')', so "%(b" inside it is part of the name, not a second
      // reference.
      {"an item traced through a key whose name holds '%('",
       "[Main]\npack = bank0\n[Bank0]\nb = x1,\na%(b = %(b)s\nDigit1 = %(a%(b)s\n",
       {"bitloom.ini:6:10: error: [Bank0] Digit1: 'x1' is not a number" + item_hint,
        "bitloom.ini:5:8: note: by way of 'a%(b', which takes %(b)s here",
        "bitloom.ini:4:5: note: the item is written here, in 'b', and reaches Digit1 through %(name)s"},
       1,
       "Error: [Bank0] Digit1 (line 6): 'x1' is not a number"},
      // The ')' that closes the list is the notation's, not text of the item.
      {"an item taken through %(name)s just before the closing ')'",
       "[DEFAULT]\nstop = 0x0F, 0o9\n[Main]\npack = bank1\n[Bank1]\nDigit4 = (0xA5, %(stop)s)\n",
       {"bitloom.ini:6:17: error: [Bank1] Digit4: '0o9' is not a number" + item_hint,
        "bitloom.ini:2:14: note: the item is written here, in 'stop', and reaches Digit4 through %(name)s"},
       1,
       "Error: [Bank1] Digit4 (line 6): '0o9' is not a number"},
      {"closing ')'s from two keys",
       "[DEFAULT]\nstop = 0x0F, 0o9\nclose = )\n[Main]\npack = bank1\n[Bank1]\nDigit4 = (0xA5, "
       "%(stop)s%(close)s)\n",
       {"bitloom.ini:7:17: error: [Bank1] Digit4: '0o9' is not a number" + item_hint,
        "bitloom.ini:2:14: note: the item is written here, in 'stop', and reaches Digit4 through %(name)s"},
       1,
       "Error: [Bank1] Digit4 (line 7): '0o9' is not a number"},
      {"an item whose ')' a comma follows is made of two keys' text",
       "[DEFAULT]\nstop = 0x0F, 0o9\n[Main]\npack = bank1\n[Bank1]\nDigit4 = (0xA5, %(stop)s), 3\n",
       {"bitloom.ini:6:1: error: [Bank1] Digit4: '0o9)' is not a number" + item_hint +
        " (the item is made of text from more than one key)"},
       1,
       "Error: [Bank1] Digit4 (line 6): '0o9)' is not a number"},
      {"an item made of two keys' text",
       "[Main]\npack = bank0\n[Bank0]\nx = G\nDigit5 = 1, 0x%(x)s\n",
       {"bitloom.ini:5:1: error: [Bank0] Digit5: '0xG' is not a number" + item_hint +
        " (the item is made of text from more than one key)"},
       1,
       "Error: [Bank0] Digit5 (line 5): '0xG' is not a number"},
      {"every fault of the selected banks, none of the others",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 1, x\nDigit2 = ,\n  y\n[Bank1]\nDigit1 = z\n",
       {"bitloom.ini:4:13: error: [Bank0] Digit1: 'x' is not a number" + item_hint,
        "bitloom.ini:5:10: error: [Bank0] Digit2: a number is missing before ','; remove the extra comma or "
        "put the "
        "number in",
        "bitloom.ini:6:3: error: [Bank0] Digit2: 'y' is not a number" + item_hint},
       1,
       "Error: [Bank0] Digit1 (line 4): 'x' is not a number"},
      {"twenty errors, then a count",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = " + bad_items(22) + "\n",
       {},
       1,
       "Error: [Bank0] Digit1 (line 4): 'x1' is not a number"},

      // --- items that look like something else ---
      // Adding 0x to the refused bytes alone would leave 18, 25 and 30
      // packed as decimals: the first refusal names them.
      {"hex bytes without 0x, some of them all digits",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = A5, 4D, CA, 18, 25, 30\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: 'A5' is not a number: the list looks like hex bytes "
        "written "
        "without 0x; write 0xA5, and 0x before its other bare bytes too: 18 would be read as 18, not 0x18, "
        "and so would 25 and 30",
        "bitloom.ini:4:14: error: [Bank0] Digit1: '4D' is not a number: the list looks like hex bytes "
        "written "
        "without 0x; write 0x4D",
        "bitloom.ini:4:18: error: [Bank0] Digit1: 'CA' is not a number: the list looks like hex bytes "
        "written "
        "without 0x; write 0xCA"},
       1,
       "Error: [Bank0] Digit1 (line 4): 'A5' is not a number"},
      // Single digits read the same either way; past four, a count. A lone
      // letter is no sign of hex.
      {"one hex byte without 0x after six decimal pairs, over two lines",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 10, 11, 12, 7,\n  13, 14, 15, 0F, C\n",
       {"bitloom.ini:5:15: error: [Bank0] Digit1: '0F' is not a number: the list looks like hex bytes "
        "written "
        "without 0x; write 0x0F, and 0x before its other bare bytes too: 10 would be read as 10, not 0x10, "
        "and so would 11, 12, 13 and 2 more",
        "bitloom.ini:5:19: error: [Bank0] Digit1: 'C' is not a number" + item_hint},
       1,
       "Error: [Bank0] Digit1 (line 5): '0F' is not a number"},
      {"a header indented under a value",
       "[Main]\npack = bank0 bank1\n[Bank0]\nDigit1 = 0x4D,\n    [Bank1]\n    Digit1 = 1\n",
       {"bitloom.ini:5:5: error: [Bank0] Digit1: '[Bank1]\\nDigit1 = 1' is not a number: its line is "
        "indented "
        "deeper than the key above, so it goes on with that key's value and starts no section; write the "
        "header with no indent"},
       1,
       "Error: [Bank0] Digit1 (line 5): '[Bank1]\\nDigit1 = 1' is not a number"},
      {"semicolons between items",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 0xA5; 0x4D; 0xCA\nDigit2 = 1;2;3;4;5;\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '0xA5; 0x4D; 0xCA' is not a number: items are separated by "
        "commas, not ';'; write 0xA5, 0x4D, 0xCA",
        "bitloom.ini:5:10: error: [Bank0] Digit2: '1;2;3;4;5;' is not a number: items are separated by "
        "commas, "
        "not ';'; write 1, 2, 3, 4, ..."},
       1,
       "Error: [Bank0] Digit1 (line 4): '0xA5; 0x4D; 0xCA' is not a number"},
      // Every editor shows the tab deeper than the two blanks.
      {"a value's line indented by a tab under a key indented by two blanks",
       "[Main]\npack = bank0\n[Bank0]\n  Digit1 = 1,\n\t2\n",
       {"bitloom.ini:5:2: error: '2' is neither a [section] header nor a key = value line; a value's lines "
        "must be indented deeper than its key, and a tab counts as one blank: this line is indented by 1, "
        "the "
        "key by 2"},
       1,
       "Error: wrong config format"},
      {"characters that look like '-', ',' or a blank",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = \xE2\x88\x92"
       "1, \xE2\x80\x93"
       "1, \xE2\x80\x94"
       "1\n"
       "Digit2 = 0x4D\xE2\x80\x8B, 1\xEF\xBC\x8C"
       "2, 1,\xA0"
       "2\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '\\xE2\\x88\\x921' is not a number: '\\xE2\\x88\\x92' is a "
        "minus sign (U+2212), as text copied from a word processor, a PDF or a web page has; type '-' in its "
        "place",
        "bitloom.ini:4:16: error: [Bank0] Digit1: '\\xE2\\x80\\x931' is not a number: '\\xE2\\x80\\x93' is "
        "an "
        "en dash (U+2013), as text copied from a word processor, a PDF or a web page has; type '-' in its "
        "place",
        "bitloom.ini:4:22: error: [Bank0] Digit1: '\\xE2\\x80\\x941' is not a number: '\\xE2\\x80\\x94' is "
        "an "
        "em dash (U+2014), as text copied from a word processor, a PDF or a web page has; type '-' in its "
        "place",
        "bitloom.ini:5:10: error: [Bank0] Digit2: '0x4D\\xE2\\x80\\x8B' is not a number: '\\xE2\\x80\\x8B' "
        "is "
        "a zero-width space (U+200B), as text copied from a word processor, a PDF or a web page has; delete "
        "it",
        "bitloom.ini:5:19: error: [Bank0] Digit2: '1\\xEF\\xBC\\x8C2' is not a number: '\\xEF\\xBC\\x8C' is "
        "a "
        "full-width comma (U+FF0C), as text copied from a word processor, a PDF or a web page has; type ',' "
        "in its place",
        "bitloom.ini:5:28: error: [Bank0] Digit2: '\\xA02' is not a number: '\\xA0' is a non-breaking space "
        "saved as Windows-1252 (byte 0xA0), not as UTF-8; type a plain space in its place"},
       1,
       "Error: [Bank0] Digit1 (line 4): '\\xE2\\x88\\x921' is not a number"},
      // A zero-width space before the '[' keeps the header from being one.
      {"a header behind a zero-width space",
       "[Main]\npack = bank0\n\xE2\x80\x8B[Bank0]\nDigit1 = 1,\n",
       {"bitloom.ini:3:1: error: '\\xE2\\x80\\x8B[Bank0]' is neither a [section] header nor a key = value "
        "line; '\\xE2\\x80\\x8B' is a zero-width space (U+200B), as text copied from a word processor, a PDF "
        "or a web page has; delete it"},
       1,
       "Error: wrong config format"},
      {"hex as assemblers write it",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = $A5, 0A5h, 10H\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '$A5' is not a number: '$' marks hex in assembler; write "
        "0xA5",
        "bitloom.ini:4:15: error: [Bank0] Digit1: '0A5h' is not a number: a trailing 'h' marks hex in "
        "assembler; write 0xA5",
        "bitloom.ini:4:21: error: [Bank0] Digit1: '10H' is not a number: a trailing 'h' marks hex in "
        "assembler; write 0x10"},
       1,
       "Error: [Bank0] Digit1 (line 4): '$A5' is not a number"},

      // --- items pasted from C source or a hex dump ---
      {"braces around a list",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = {0xA5, 0x4D}\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '{0xA5' is not a number: braces and brackets aren't list "
        "marks "
        "here; put the list in ( ) or in none",
        "bitloom.ini:4:17: error: [Bank0] Digit1: '0x4D}' is not a number: braces and brackets aren't list "
        "marks "
        "here; put the list in ( ) or in none"},
       1,
       "Error: [Bank0] Digit1 (line 4): '{0xA5' is not a number"},
      {"brackets around a list",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = [0xA5, 0x4D]\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '[0xA5' is not a number: braces and brackets aren't list "
        "marks "
        "here; put the list in ( ) or in none",
        "bitloom.ini:4:17: error: [Bank0] Digit1: '0x4D]' is not a number: braces and brackets aren't list "
        "marks "
        "here; put the list in ( ) or in none"},
       1,
       "Error: [Bank0] Digit1 (line 4): '[0xA5' is not a number"},
      {"braces and the ';' that ends a C statement",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = {0x69, 0xFB};\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '{0x69' is not a number: braces and brackets aren't list "
        "marks "
        "here; put the list in ( ) or in none",
        "bitloom.ini:4:17: error: [Bank0] Digit1: '0xFB};' is not a number: remove the trailing ';', and "
        "braces "
        "and brackets aren't list marks here; put the list in ( ) or in none"},
       1,
       "Error: [Bank0] Digit1 (line 4): '{0x69' is not a number"},
      {"a trailing ';'",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = (0x69, 0xFB);\n",
       {"bitloom.ini:4:17: error: [Bank0] Digit1: '0xFB);' is not a number: remove the trailing ';'"},
       1,
       "Error: [Bank0] Digit1 (line 4): '0xFB);' is not a number"},
      // A '#' is no C statement's end: it starts a remark, even as the last byte.
      {"a bare '#' after the value's last item",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 0x01, 0xFB #\n",
       {"bitloom.ini:4:16: error: [Bank0] Digit1: '0xFB #' is not a number: a remark can't follow a value on "
        "its line, so '#' and what follows are part of the value; put the remark on a line of its own"},
       1,
       "Error: [Bank0] Digit1 (line 4): '0xFB #' is not a number (items are separated by commas)"},
      // Only the value's last item: a ';' before a comma starts no statement's end.
      {"a ';' that isn't the value's last",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 0x69;, 0xFB\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '0x69;' is not a number: a remark can't follow a value on "
        "its "
        "line, so ';' and what follows are part of the value; put the remark on a line of its own"},
       1,
       "Error: [Bank0] Digit1 (line 4): '0x69;' is not a number"},
      {"a hex dump",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = A5 4D\nDigit2 = DE AD BE EF 01\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: 'A5 4D' is not a number: hex bytes need 0x, and items need "
        "commas: write 0xA5, 0x4D",
        "bitloom.ini:5:10: error: [Bank0] Digit2: 'DE AD BE EF 01' is not a number: hex bytes need 0x, and "
        "items "
        "need commas: write 0xDE, 0xAD, 0xBE, 0xEF, ..."},
       1,
       "Error: [Bank0] Digit1 (line 4): 'A5 4D' is not a number"},
      {"a hex dump pasted over two lines",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = A5 4D CA 18\n  DE AD\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: 'A5 4D CA 18\\nDE AD' is not a number: hex bytes need 0x, "
        "and "
        "items need commas: write 0xA5, 0x4D, 0xCA, 0x18, ..."},
       1,
       "Error: [Bank0] Digit1 (line 4): 'A5 4D CA 18\\nDE AD' is not a number"},
      // The listings of xxd and hexdump -C: an offset, hex bytes, their text.
      {"an xxd line, and xxd lines pasted as a list",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 00000000: a54d ca18  .M..\nDigit2 = (\n  00000000: a54d "
       "ca18 0102  .M....\n  00000006: 0304  ..\n  )\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '00000000: a54d ca18  .M..' is not a number: this is a "
        "line "
        "of a listing that xxd prints: an offset, hex bytes and their text. The value takes the bytes alone, "
        "as items: 0xa5, 0x4d, 0xca, 0x18"
        "; 'xxd -i FILE' writes a file's bytes so",
        "bitloom.ini:6:3: error: [Bank0] Digit2: '00000000: a54d ca18 0102  .M....\\n00000006: 0304  ..' is "
        "not a number: this is a line of a listing that xxd prints: an offset, hex bytes and their text. The "
        "value takes the bytes alone, as items: 0xa5, 0x4d, 0xca, 0x18, ..."
        "; 'xxd -i FILE' writes a file's bytes so"},
       1,
       "Error: [Bank0] Digit1 (line 4): '00000000: a54d ca18  .M..' is not a number"},
      // The '%' in the text column, 63 bytes into the line, stops the
      // substitution before the item is read.
      {"hexdump -C lines, one with a '%' in its text",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 00000000  a5 4d 25 18 00 00 00 00  00 00 00 00 00 00 00 00  "
       "|.M%.............|\nDigit2 = 00000010  01 02 03  |...|\n",
       {"bitloom.ini:4:73: error: stray '%' in [Bank0] Digit1: this is a line of a listing that hexdump -C "
        "prints: "
        "an offset, hex bytes and their text. The value takes the bytes alone, as items: 0xa5, 0x4d, 0x25, "
        "0x18, ..."
        "; 'xxd -i FILE' writes a file's bytes so",
        "bitloom.ini:5:10: error: [Bank0] Digit2: '00000010  01 02 03  |...|' is not a number: this is a "
        "line "
        "of a listing that hexdump -C prints: an offset, hex bytes and their text. The value takes the bytes "
        "alone, as items: 0x01, 0x02, 0x03"
        "; 'xxd -i FILE' writes a file's bytes so"},
       1,
       "Error: [Bank0] Digit1 (line 4): a '%' must be written '%%' or start '%(name)s', got '%...........'"},
      {"non-breaking spaces",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 =\xC2\xA0"
       "0x4D, 0x4E\nDigit2 = 0x01,\xE2\x80\xAF"
       "0x02\n",
       {"bitloom.ini:4:9: error: [Bank0] Digit1: '\\xC2\\xA00x4D' is not a number: '\\xC2\\xA0' is a "
        "non-breaking space (U+00A0), as text copied from a PDF or a web page has; type a plain space in its "
        "place",
        "bitloom.ini:5:15: error: [Bank0] Digit2: '\\xE2\\x80\\xAF0x02' is not a number: '\\xE2\\x80\\xAF' "
        "is "
        "a narrow non-breaking space (U+202F), as text copied from a PDF or a web page has; type a plain "
        "space in its place"},
       1,
       "Error: [Bank0] Digit1 (line 4): '\\xC2\\xA00x4D' is not a number"},
      // A name that is read once the non-breaking spaces at its ends are
      // dropped gets that hint alone, no typo warning besides.
      {"keys that are read but for a non-breaking space",
       "[Main]\npack = bank0\npack\xC2\xA0= bank1\n[Bank0]\nDigit1\xC2\xA0= 1, 2\n\xC2\xA0"
       "DIGIT2 = 3\n"
       "Digit3 \xE2\x80\xAF: 4\n",
       {"bitloom.ini:3:1: warning: key 'pack\\xC2\\xA0' in [Main] is never read as 'pack': " + no_break_hint,
        "bitloom.ini:5:1: warning: key 'Digit1\\xC2\\xA0' in [Bank0] is never read as 'Digit1': " +
            no_break_hint,
        "bitloom.ini:6:1: warning: key '\\xC2\\xA0DIGIT2' in [Bank0] is never read as 'Digit2': " +
            no_break_hint,
        "bitloom.ini:7:1: warning: key 'Digit3 \\xE2\\x80\\xAF' in [Bank0] is never read as 'Digit3': " +
            narrow_no_break_hint,
        "bitloom.ini:4:1: warning: [Bank0] is selected but has no digit key, so it packs blank: its keys "
        "'Digit1\\xC2\\xA0', '\\xC2\\xA0DIGIT2' and 'Digit3 \\xE2\\x80\\xAF' are never read; digits are "
        "Digit1 to Digit8",
        "bitloom.ini: warning: the selected banks hold no data; the image is blank"},
       0},
      // The key is there, but for its non-breaking space: the note says so.
      {"pack with a non-breaking space, and no pack",
       "[DEFAULT]\n\xE2\x80\xAFpack = bank0\n[Main]\npack\xC2\xA0=\xC2\xA0"
       "bank0\n[Bank0]\nDigit1 = 1\n",
       {"bitloom.ini:3:1: error: [Main] has no pack key; add 'pack = bank0' (or bank1, or bank0 bank1)",
        "bitloom.ini:4:1: note: 'pack\\xC2\\xA0' is never read as 'pack': " + no_break_hint,
        "bitloom.ini:2:1: note: '\\xE2\\x80\\xAFpack' is never read as 'pack': " + narrow_no_break_hint},
       1,
       "Error: pack option is not defined"},
      // Non-breaking spaces are no indentation: the line is no value's.
      {"a value's line indented with non-breaking spaces",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 1,\n\xC2\xA0\xC2\xA0"
       "2\n",
       {"bitloom.ini:5:1: error: '\\xC2\\xA0\\xC2\\xA02' is neither a [section] header nor a key = value "
        "line; a value's lines must be indented deeper than its key; " +
        no_break_hint},
       1,
       "Error: wrong config format"},
      {"a header and a remark behind a non-breaking space",
       "\xE2\x80\xAF[Main]\n[Main]\npack = bank0\n\xC2\xA0# the clock\n",
       {"bitloom.ini:1:1: error: '\\xE2\\x80\\xAF[Main]' stands before any section header; put a header such "
        "as [Main] above it; " +
            narrow_no_break_hint,
        "bitloom.ini:4:1: error: '\\xC2\\xA0# the clock' is neither a [section] header nor a key = value "
        "line; " +
            no_break_hint},
       1,
       "Error: wrong config format"},
      // A section's name is shown as the file writes it: the space looks
      // plain, and the hint says what it is. A plain space wouldn't mend it:
      // the hint writes the header out.
      {"sections that are read but for a non-breaking space",
       "[Main]\npack = bank0 bank1\n[Bank0\xC2\xA0]\nDigit1 = 1\n[\xE2\x80\xAF"
       "Bank1]\nDigit1 = 2\n",
       {"bitloom.ini:3:1: warning: section [Bank0\xC2\xA0] is never read as [Bank0]: " +
            section_no_break_hint("[Bank0]"),
        "bitloom.ini:5:1: warning: section [\xE2\x80\xAF"
        "Bank1] is never read as [Bank1]: '\\xE2\\x80\\xAF' is a narrow non-breaking space (U+202F), as text "
        "copied from a PDF or a web page has; write the header as [Bank1]",
        "bitloom.ini: warning: the selected banks hold no data; the image is blank"},
       0},
      {"no [Main], but for a non-breaking space",
       "[Main\xC2\xA0]\npack = bank0\n",
       {"bitloom.ini: error: no [Main] section; put 'pack = bank0' (or bank1, or bank0 bank1) under a [Main] "
        "header",
        "bitloom.ini:1:1: note: [Main\xC2\xA0] is never read as [Main]: " + section_no_break_hint("[Main]")},
       1,
       "Error: pack option is not defined"},
      // Non-breaking spaces alone after a header need no line of their own,
      // and a plain space in their place would still be text after it.
      {"non-breaking spaces after a header",
       "[Main]\npack = bank0\n[Bank0]\xC2\xA0\nDigit1 = 1\n[Bank1]\xC2\xA0"
       "Digit1 = 2\n",
       {"bitloom.ini:3:8: warning: text after the section header is ignored: '\\xC2\\xA0' is a non-breaking "
        "space (U+00A0), as text copied from a PDF or a web page has; delete it",
        "bitloom.ini:5:8: warning: text after the section header is ignored: '\\xC2\\xA0Digit1 = 2'; put it "
        "on a line of its own; '\\xC2\\xA0' is a non-breaking space (U+00A0), as text copied from a PDF or a "
        "web page has; delete it"},
       0},
      // Pairs that all read as decimals may be items with a comma forgotten
      // or a dump: adding the commas alone would pack 10 where 0x10 was meant.
      {"decimal pairs read both ways",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 10 20\nDigit2 = 10 20 30 40 50\nDigit3 = 1 2\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '10 20' is not a number: a comma is missing between '10' "
        "and "
        "'20'; or, if they are hex bytes from a dump, write 0x10, 0x20",
        "bitloom.ini:5:10: error: [Bank0] Digit2: '10 20 30 40 50' is not a number: a comma is missing "
        "between "
        "'10' and '20'; or, if they are hex bytes from a dump, write 0x10, 0x20, 0x30, 0x40, ...",
        "bitloom.ini:6:10: error: [Bank0] Digit3: '1 2' is not a number: a comma is missing between '1' and "
        "'2'"},
       1,
       "Error: [Bank0] Digit1 (line 4): '10 20' is not a number (items are separated by commas)"},
      {"C comments",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 0xA5, 0x4D /* end */\nDigit2 = 0x01 // start\n",
       {"bitloom.ini:4:16: error: [Bank0] Digit1: '0x4D /* end */' is not a number: C comments aren't "
        "remarks "
        "here; put the remark on a line of its own, after # or ;",
        "bitloom.ini:5:10: error: [Bank0] Digit2: '0x01 // start' is not a number: C comments aren't remarks "
        "here; put the remark on a line of its own, after # or ;"},
       1,
       "Error: [Bank0] Digit1 (line 4): '0x4D /* end */' is not a number (items are separated by commas)"},
      {"a remark that ends in a bracket or holds '//' is still a remark",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 0x02 # see [Bank1]\nDigit2 = 0x03 ; {old}\nDigit3 = 0x04 # "
       "http://x\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '0x02 # see [Bank1]' is not a number: a remark can't "
        "follow "
        "a "
        "value on its line, so '#' and what follows are part of the value; put the remark on a line of its "
        "own",
        "bitloom.ini:5:10: error: [Bank0] Digit2: '0x03 ; {old}' is not a number: a remark can't follow a "
        "value "
        "on its line, so ';' and what follows are part of the value; put the remark on a line of its own",
        "bitloom.ini:6:10: error: [Bank0] Digit3: '0x04 # http://x' is not a number: a remark can't follow a "
        "value on its line, so '#' and what follows are part of the value; put the remark on a line of its "
        "own"},
       1,
       "Error: [Bank0] Digit1 (line 4): '0x02 # see [Bank1]' is not a number (items are separated by "
       "commas)"},
      {"C suffixes",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 0xA5U, 0xA5u, 165L, 200UL\n",
       {"bitloom.ini:4:10: error: [Bank0] Digit1: '0xA5U' is not a number: remove the C suffix 'U': write "
        "0xA5",
        "bitloom.ini:4:17: error: [Bank0] Digit1: '0xA5u' is not a number: remove the C suffix 'u': write "
        "0xA5",
        "bitloom.ini:4:24: error: [Bank0] Digit1: '165L' is not a number: remove the C suffix 'L': write 165",
        "bitloom.ini:4:30: error: [Bank0] Digit1: '200UL' is not a number: remove the C suffix 'UL': write "
        "200"},
       1,
       "Error: [Bank0] Digit1 (line 4): '0xA5U' is not a number"},
      {"a list's next line not indented",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = (0x01,\n0x02)\n",
       {"bitloom.ini:5:1: error: '0x02)' is neither a [section] header nor a key = value line; a value's "
        "lines "
        "must be indented deeper than its key"},
       1,
       "Error: wrong config format"},
      // Every line of the list gets the hint, up to the one that closes it.
      {"a list's next lines not indented, and a line after it",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = (0x01,\n0x02,\n0x03)\nstray\n",
       {"bitloom.ini:5:1: error: '0x02,' is neither a [section] header nor a key = value line; a value's "
        "lines must be indented deeper than its key",
        "bitloom.ini:6:1: error: '0x03)' is neither a [section] header nor a key = value line; a value's "
        "lines must be indented deeper than its key",
        "bitloom.ini:7:1: error: 'stray' is neither a [section] header nor a key = value line"},
       1,
       "Error: wrong config format"},
      {"a list left open by a comma",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 0x01, 0x02,\n0x03\n",
       {"bitloom.ini:5:1: error: '0x03' is neither a [section] header nor a key = value line; a value's "
        "lines must be indented deeper than its key"},
       1,
       "Error: wrong config format"},
      {"a list opened by '[' and a '(' in a remark",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = [0x01,\n0x02]\nDigit2 = 0x01 # old (\nx\n",
       {"bitloom.ini:5:1: error: '0x02]' is neither a [section] header nor a key = value line; a value's "
        "lines must be indented deeper than its key",
        "bitloom.ini:7:1: error: 'x' is neither a [section] header nor a key = value line"},
       1,
       "Error: wrong config format"},
      {"a C array's closing brace not indented",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = {\n    0xA5, 0x4D,\n};\n",
       {"bitloom.ini:6:1: error: '};' is neither a [section] header nor a key = value line; a value's "
        "lines must be indented deeper than its key"},
       1,
       "Error: wrong config format"},
      // With every '(' closed, the line is no continuation gone wrong.
      {"a stray line after a closed list",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = (0x01, %(x)s)\nx = 2\n0x02\n",
       {"bitloom.ini:6:1: error: '0x02' is neither a [section] header nor a key = value line"},
       1,
       "Error: wrong config format"},

      // --- substitution ---
      {"a stray '%'",
       "[Main]\npack = bank0\n[Bank0]\nDigit6 = 5%\n",
       {"bitloom.ini:4:11: error: stray '%' in [Bank0] Digit6: write '%%' for a percent sign, or '%(name)s' "
        "to "
        "take the "
        "value of key 'name'"},
       1,
       "Error: [Bank0] Digit6 (line 4): a '%' must be written '%%' or start '%(name)s', got '%'"},
      // A fault on a value's later line: the Error line names that line, as
      // the diagnostic does, and as it does for a bad item there.
      {"a stray '%' on a continuation line",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 1,\n  2,\n  5%\n",
       {"bitloom.ini:6:4: error: stray '%' in [Bank0] Digit1: write '%%' for a percent sign, or '%(name)s' "
        "to "
        "take the value of key 'name'"},
       1,
       "Error: [Bank0] Digit1 (line 6): a '%' must be written '%%' or start '%(name)s', got '%'"},
      // The same for a bad item on a later line when a '%' stands before
      // it in the value: a reference, '%%', or one in a remark line.
      {"a bad item on a later line, after a reference",
       "[Main]\npack = bank0\n[Bank0]\nx = 1\nDigit1 = %(x)s,\n  2,\n  zz\n",
       {"bitloom.ini:7:3: error: [Bank0] Digit1: 'zz' is not a number" + item_hint},
       1,
       "Error: [Bank0] Digit1 (line 7): 'zz' is not a number"},
      {"a missing comma on a later line, after a reference",
       "[Main]\npack = bank0\n[Bank0]\nx = 1\nDigit1 = %(x)s,\n  2,\n  3 4\n",
       {"bitloom.ini:7:3: error: [Bank0] Digit1: '3 4' is not a number: a comma is missing between '3' and "
        "'4'"},
       1,
       "Error: [Bank0] Digit1 (line 7): '3 4' is not a number (items are separated by commas)"},
      // "2%%" is the item '2%', itself no number: the first fault.
      {"'%%' on a later line, and a bad item after it",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 1,\n  2%%,\n  zz\n",
       {"bitloom.ini:5:3: error: [Bank0] Digit1: '2%' is not a number" + item_hint,
        "bitloom.ini:6:3: error: [Bank0] Digit1: 'zz' is not a number" + item_hint},
       1,
       "Error: [Bank0] Digit1 (line 5): '2%' is not a number"},
      {"a bad item on a later line, after a remark line with a '%'",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 1,\n  # 50% duty\n  2,\n  zz\n",
       {"bitloom.ini:7:3: error: [Bank0] Digit1: 'zz' is not a number" + item_hint},
       1,
       "Error: [Bank0] Digit1 (line 7): 'zz' is not a number"},
      // An item written in another key: the line of the reference that
      // brings it in, where the diagnostic stands.
      {"an item taken through %(name)s on a later line",
       "[DEFAULT]\nstop = 0x0F, 0o9\n[Main]\npack = bank1\n[Bank1]\nDigit4 = 1,\n  %(stop)s\n",
       {"bitloom.ini:7:3: error: [Bank1] Digit4: '0o9' is not a number" + item_hint,
        "bitloom.ini:2:14: note: the item is written here, in 'stop', and reaches Digit4 through %(name)s"},
       1,
       "Error: [Bank1] Digit4 (line 7): '0o9' is not a number"},
      // An item made of two keys' text has no one place: both name the key.
      {"an item made of two keys' text on a later line",
       "[Main]\npack = bank0\n[Bank0]\nx = G\nDigit5 = 1,\n  0x%(x)s\n",
       {"bitloom.ini:5:1: error: [Bank0] Digit5: '0xG' is not a number" + item_hint +
        " (the item is made of text from more than one key)"},
       1,
       "Error: [Bank0] Digit5 (line 5): '0xG' is not a number"},
      {"a missing key on a continuation line",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = 1,\n  %(nope)s\n",
       {"bitloom.ini:5:3: error: %(nope)s names no key in [Bank0] or [DEFAULT]; add the key there, or mend "
        "the name"},
       1,
       "Error: [Bank0] Digit1 (line 5): %(nope)s names no key in [Bank0] or [DEFAULT]"},
      // In a key the value takes, the Error line begins at the digit's key
      // and names the line of the fault in the key that holds it.
      {"a stray '%' on a continuation line of a key taken",
       "[Main]\npack = bank0\n[Bank0]\na = 1,\n  2%\nDigit1 = %(a)s\n",
       {"bitloom.ini:5:4: error: stray '%' in [Bank0] a: write '%%' for a percent sign, or '%(name)s' to "
        "take the "
        "value of key 'name'"},
       1,
       "Error: [Bank0] Digit1 (line 6): a '%' must be written '%%' or start '%(name)s', got '%' in [Bank0] a "
       "(line "
       "5)"},
      {"a stray '%' on a continuation line of pack",
       "[Main]\npack = bank0\n  5%\n",
       {"bitloom.ini:3:4: error: stray '%' in [Main] pack: write '%%' for a percent sign, or '%(name)s' to "
        "take "
        "the value of key 'name'"},
       1,
       "Error: [Main] pack (line 3): a '%' must be written '%%' or start '%(name)s', got '%'"},
      {"a loop",
       "[Main]\npack = bank0\n[Bank0]\na = 1, %(b)s\nb = %(a)s\nDigit1 = %(a)s\n",
       {"bitloom.ini:5:5: error: %(a)s leads back to itself: [Bank0] a is being expanded already; a value "
        "can't "
        "take "
        "its own value"},
       1,
       "Error: [Bank0] Digit1 (line 6): %(a)s in [Bank0] b (line 5) leads back to itself"},

      // A DEFAULT key says which bank took it; a name is shown, not obeyed.
      {"a stray '%' in a DEFAULT digit that [Bank1] takes",
       "[DEFAULT]\nDigit5 = 1, 2%\n[Main]\npack = bank1\n[Bank1]\nDigit1 = 1,\n",
       {"bitloom.ini:2:14: error: stray '%' in [DEFAULT] Digit5, taken by [Bank1]: write '%%' for a percent "
        "sign, or '%(name)s' to take the value of key 'name'"},
       1,
       "Error: [Bank1] Digit5 (line 2 in [DEFAULT]): a '%' must be written '%%' or start '%(name)s', got "
       "'%'"},
      {"a stray '%' in a key whose name holds a control byte",
       "[Main]\npack = bank0\n[Bank0]\na\x1B = 1%\nDigit1 = %(a\x1B)s\n",
       {"bitloom.ini:4:7: error: stray '%' in [Bank0] a\\x1B: write '%%' for a percent sign, or '%(name)s' "
        "to "
        "take the value of key 'name'"},
       1,
       "Error: [Bank0] Digit1 (line 5): a '%' must be written '%%' or start '%(name)s', got '%' in [Bank0] "
       "a\\x1B (line 4)"},
      {"pack from DEFAULT with a stray '%'",
       "[DEFAULT]\npack = bank0%\n[Main]\n",
       {"bitloom.ini:2:13: error: stray '%' in [DEFAULT] pack, taken by [Main]: write '%%' for a percent "
        "sign, "
        "or '%(name)s' to take the value of key 'name'"},
       1,
       "Error: [Main] pack (line 2 in [DEFAULT]): a '%' must be written '%%' or start '%(name)s', got '%'"},

      // --- the file's lines ---
      {"a byte-order mark",
       "\xEF\xBB\xBF[Main]\npack = bank0\n",
       {"bitloom.ini:1:1: error: the file begins with a UTF-8 byte-order mark; save it without one"},
       1,
       "Error: wrong config format"},
      {"UTF-16, little-endian, with its mark and CRLF",
       utf16_le_bom + utf16("[Main]\r\npack = bank0\r\n", false),
       {"bitloom.ini:1:1: error: the file is UTF-16 (little-endian, with a byte-order mark): save it as "
        "UTF-8"},
       1,
       "Error: wrong config format"},
      {"UTF-16, big-endian, with its mark",
       utf16_be_bom + utf16("[Main]\npack = bank0\n", true),
       {"bitloom.ini:1:1: error: the file is UTF-16 (big-endian, with a byte-order mark): save it as UTF-8"},
       1,
       "Error: wrong config format"},
      {"UTF-16, little-endian, no mark, a blank first line",
       utf16("\r\n[Main]\r\npack = bank0\r\n[Bank0]\r\nDigit1 = 1\r\n", false),
       {"bitloom.ini:1:1: error: the file is UTF-16 (little-endian, no byte-order mark): save it as UTF-8"},
       1,
       "Error: wrong config format"},
      {"UTF-16, big-endian, no mark",
       utf16("[Main]\npack = bank0\n", true),
       {"bitloom.ini:1:1: error: the file is UTF-16 (big-endian, no byte-order mark): save it as UTF-8"},
       1,
       "Error: wrong config format"},
      // "# Uhr – Ansage": the en dash (U+2013) is the one code unit with no NUL.
      {"UTF-16, little-endian, no mark, a letter beyond Latin-1 in the first line",
       utf16("# Uhr ", false) + "\x13\x20" + utf16(" Ansage\n[Main]\npack = bank0\n", false),
       {"bitloom.ini:1:1: error: the file is UTF-16 (little-endian, no byte-order mark): save it as UTF-8"},
       1,
       "Error: wrong config format"},
      // An image whose Digit1 begins with 0xA4, the other digits empty:
      // 0xFF, then 0xFE (bit 0 of 0xA4 is 0), 0xFE, 0xFF (bit 2 is 1), ...
      {"a ROM image given as the data file",
       std::string("\xFF\xFE\xFE\xFF\xFE\xFE\xFF\xFE\xFF") + std::string(2039, '\xFE'),
       {"bitloom.ini:1:1: error: the file is a ROM image (2048 bytes, the first 0xFF), not an LPC data "
        "file; bitloom-unpack turns an image back into one"},
       1,
       "Error: wrong config format"},
      // The worked two-bank image, read from a chip with one bad bit in
      // Bank0's lead byte: Bank1's lead at offset 1024 is intact.
      {"a ROM image with a bad bit in its lead byte given as the data file",
       std::string("\xFE\xFF") + std::string(14, '\xFE') + "\xFF" + std::string(1007, '\xFE') +
           std::string(1024, '\xFF'),
       {"bitloom.ini:1:1: error: the file is a ROM image (2048 bytes, the first 0xFE, one bit from 0xFF), "
        "not "
        "an LPC data file; bitloom-unpack turns an image back into one"},
       1,
       "Error: wrong config format"},
      // Past the first 64 bytes the pattern isn't looked at; one NUL out of
      // place in them and the file is read as bytes.
      {"NULs out of the UTF-16 pattern",
       "[Main]\npack = bank0\n\0\0\n"s,
       {"bitloom.ini:3:1: error: '\\x00\\x00' is neither a [section] header nor a key = value line"},
       1,
       "Error: wrong config format"},
      {"one byte is no UTF-16",
       "a",
       {"bitloom.ini:1:1: error: 'a' stands before any section header; put a header such as [Main] above it"},
       1,
       "Error: wrong config format"},
      {"every malformed line",
       "[Main]\npack = bank0\nfoo\n[Bank0]\n  bar\n",
       {"bitloom.ini:3:1: error: 'foo' is neither a [section] header nor a key = value line",
        "bitloom.ini:5:3: error: 'bar' is neither a [section] header nor a key = value line; a value's lines "
        "must "
        "be indented deeper than its key"},
       1,
       "Error: wrong config format"},
      {"a key before any header",
       "pack = bank0\n",
       {"bitloom.ini:1:1: error: 'pack = bank0' stands before any section header; put a header such as "
        "[Main] "
        "above it"},
       1,
       "Error: wrong config format"},
      {"a section twice",
       "[Main]\npack = bank0\n[Bank0]\n[Bank0]\n",
       {"bitloom.ini:4:1: error: section [Bank0] is given a second time; merge the two or rename one",
        "bitloom.ini:3:1: note: [Bank0] is first given here"},
       1,
       "Error: section [Bank0] given twice (lines 3 and 4)"},
      // A terminal's escape in a name is shown, not obeyed.
      {"control bytes in a section's name and a reference's",
       "[Main]\npack = bank0\n[Notes\x1B[31m]\n[Notes\x1B[31m]\nx = 1\nx = 2\n",
       {"bitloom.ini:4:1: error: section [Notes\\x1B[31m] is given a second time; merge the two or rename "
        "one",
        "bitloom.ini:3:1: note: [Notes\\x1B[31m] is first given here",
        "bitloom.ini:6:1: error: [Notes\\x1B[31m] x is given a second time (names are compared "
        "without regard to case); keep one",
        "bitloom.ini:5:1: note: [Notes\\x1B[31m] x is first given here"},
       1,
       "Error: section [Notes\\x1B[31m] given twice (lines 3 and 4)"},
      {"a control byte in a reference's name",
       "[Main]\npack = bank0\n[Bank0]\nDigit1 = %(a\x1B)s\n",
       {"bitloom.ini:4:10: error: %(a\\x1B)s names no key in [Bank0] or [DEFAULT]; add the key there, or "
        "mend "
        "the name"},
       1,
       "Error: [Bank0] Digit1 (line 4): %(a\\x1B)s names no key in [Bank0] or "
       "[DEFAULT]"},
      {"a key twice",
       "[Main]\npack = bank0\nPACK = bank1\n",
       {"bitloom.ini:3:1: error: [Main] PACK is given a second time (names are compared without "
        "regard "
        "to case); keep one",
        "bitloom.ini:2:1: note: [Main] pack is first given here"},
       1,
       "Error: [Main] PACK given twice (lines 2 and 3)"},
      {"text after a section header",
       "[Main]\npack = bank0\n[Bank0] Digit1 = (1, 2)\n",
       {"bitloom.ini:3:9: warning: text after the section header is ignored: 'Digit1 = (1, 2)'; put it on a "
        "line "
        "of its own",
        "bitloom.ini: warning: the selected banks hold no data; the image is blank"},
       0},

      // --- near misses ---
      {"sections one slip from a real one",
       "[Main]\npack = bank0 bank1\n[Bnak0]\n[bank1]\n [Bank 0]\n[ Main ]\n",
       {"bitloom.ini:3:1: warning: section [Bnak0] is never read: it is one typo away from [Bank0]; section "
        "names "
        "are matched exactly",
        "bitloom.ini:4:1: warning: section [bank1] is never read: it differs only in case from [Bank1]; "
        "section "
        "names are matched exactly",
        "bitloom.ini:5:2: warning: section [Bank 0] is never read: it differs only in blanks from [Bank0]; "
        "section names are matched exactly",
        "bitloom.ini:6:1: warning: section [ Main ] is never read: it differs only in blanks from [Main]; "
        "section "
        "names are matched exactly",
        "bitloom.ini: warning: the selected banks hold no data; the image is blank"},
       0},
      {"keys one typo from a real one",
       "[Main]\npack = bank0\npakc = bank1\n[Bank0]\nDigt1 = 1\nDigit9 = 2\nDIGIT0 = 3\nDigti2 = 4\n",
       {"bitloom.ini:3:1: warning: key 'pakc' in [Main] is never read: it is one typo away from 'pack'",
        "bitloom.ini:5:1: warning: key 'Digt1' in [Bank0] is never read: it is one typo away from 'Digit1'",
        "bitloom.ini:6:1: warning: key 'Digit9' in [Bank0] is never read: digits are numbered Digit1 to "
        "Digit8",
        "bitloom.ini:7:1: warning: key 'DIGIT0' in [Bank0] is never read: digits are numbered Digit1 to "
        "Digit8",
        "bitloom.ini:8:1: warning: key 'Digti2' in [Bank0] is never read: it is one typo away from 'Digit2'",
        "bitloom.ini:4:1: warning: [Bank0] is selected but has no digit key, so it packs blank: its keys "
        "'Digt1', 'Digit9', 'DIGIT0' and 'Digti2' are never read; digits are Digit1 to Digit8",
        "bitloom.ini: warning: the selected banks hold no data; the image is blank"},
       0},
      {"a helper key one typo from a real one is no slip",
       "[DEFAULT]\ndigi1 = 0x0F,\n[Main]\npack = bank0\n[Bank0]\nDigit9 = 1\nDigit1 = %(digi1)s %(DIGIT9)s\n",
       {},
       0},

      // --- lost data ---
      {"more items than fit, under the key as spelled",
       "[Main]\npack = bank0 bank1\n[Bank1]\n  DIGIT1 = " + repeated("1, ", 130) + "\n",
       {"bitloom.ini:4:3: warning: [Bank1] DIGIT1 has 130 bytes; only the first 128 fit"},
       0},
      // The count passes the room, and the last item that fits has bit 7:
      // both losses are told.
      {"more items than fit, and bit 7 of the last that fits",
       "[Main]\npack = bank0 bank1\n[Bank0]\nDigit2 = " + repeated("0, ", 127) + "0x80, 0x80\n",
       {"bitloom.ini:4:1: warning: [Bank0] Digit2 has 129 bytes; only the first 128 fit",
        "bitloom.ini:4:1: warning: [Bank0] Digit2 byte 128 has bit 7 set, but the image has no room for that "
        "last bit"},
       0},
      {"an item outside a byte",
       "[DEFAULT]\nDigit2 = 1, 0x1FF\n[Main]\npack = bank0\n[Bank0]\n",
       {"bitloom.ini:2:1: warning: [Bank0] Digit2 byte 2 ('0x1FF') is outside -128..255; only its low eight "
        "bits "
        "are packed"},
       0},
  };
  // Twenty errors, each at its item, then the count of the rest.
  DiagnosticCase& many = *std::find_if(rows.begin(), rows.end(), [](const DiagnosticCase& row) {
    // The view makes this a comparison of text; two const char pointers would be compared by
    // address, which need not match even for equal literals. The title must be the row's own,
    // letter for letter, because the result of the search is dereferenced at once and so relies on
    // the row being there.
    return std::string_view(row.what) == "twenty errors, then a count";
  });
  // `many` refers to an element of `rows`, so no row may be added from here on: growing the vector
  // could move its elements. Column 10 is where the value starts. By the steps below, x9 comes out
  // at column 42, x10 at 46 and x20 at 96. The loop ends at 20 because that is how many errors are
  // shown, though the list holds 22 bad items.
  for (int i = 1, column = 10; i <= 20; ++i) {
    // The line number stays 4, since the list is written on one line however long it gets. The
    // lines are built in the order of the items, which is the order stderr must have.
    many.lines.push_back("bitloom.ini:4:" + std::to_string(column) + ": error: [Bank0] Digit1: 'x" +
                         std::to_string(i) + "' is not a number" + item_hint);
    // The step is the width of the item just written, not of the next one. From x9 at 42 it is
    // still 4 and gives 46 for x10; from x10 it is 5 and gives 51 for x11. Testing for i < 9
    // instead would put x10 and those after it one column too far right.
    column += i < 10 ? 4 : 5;  // "xN, " or "xNN, "
  }
  // 22 items less the 20 shown leaves 2, and the total counts shown and unshown together. The note
  // belongs to no place in the file, so it has the file's name but no line or column. The numbers
  // go with the 22 in the row's file and the limit in the loop above; a change to one has to be
  // followed in the others.
  many.lines.push_back("bitloom.ini: note: 2 more errors not shown; 22 in all");
  return rows;
}

// Runs the real binary once per row and checks all that the row promises. The comparisons are
// mostly EXPECT, so a row that fails is reported and the rows after it still run; the one ASSERT,
// on empty output, ends the whole test.
TEST(Diagnostics, SaysWhatIsWrongWhereAndHowToMendIt) {
  // The table is a temporary, and the range-based for keeps it alive until the loop ends, so the
  // references to its rows stay valid. It is built once, not once per round.
  for (const DiagnosticCase& row : cases()) {
    // The checks below are the same lines for all rows, so a failure's line number alone wouldn't
    // say which row it was. The trace adds the title to failures in this round and is dropped when
    // the round ends.
    SCOPED_TRACE(row.what);
    // Made inside the loop, so the directory belongs to this row, and it must outlive the run
    // below, which works in it. Moving it out of the loop would let what one run leaves behind be
    // seen by the next.
    TempDir dir;
    // The name is part of what is tested: the expected lines begin with "bitloom.ini", the bare
    // name without the directory.
    write_file(dir.path / "bitloom.ini", row.file);
    // No arguments are given, so the binary has to look for bitloom.ini by itself in the directory
    // it runs in. Messages that showed a full path would fail the rows, as the path differs from
    // the expected name.
    const Outcome result = run_in(dir.path, {});
    // Checked apart from the messages: a fault reported in the right words with status 0, or a
    // mere warning that stops the run, would pass the comparison of stderr.
    EXPECT_EQ(result.status, row.status);
    // Compares the whole list, so an extra warning fails the row just as a missing one does. The
    // order is the order of writing, not of the file: in the row of keys with a typo, the warning
    // at 4:1 about the blank bank comes after the one at 8:1, because it sums up the keys that
    // were gone through before it.
    EXPECT_EQ(lines_of(result.err), row.lines);
    // The report may have other lines ahead of its Error line, such as the one that names the file
    // being read. They are split off here and not checked.
    const std::vector<std::string> out = lines_of(result.out);
    // A run that goes through has no Error line to look for, so what it prints on stdout is left
    // to other tests; this one holds it to its status and its stderr.
    if (row.status != 0) {
      // This has to be the fatal form: back() on an empty vector is undefined behaviour, and
      // EXPECT would go on to call it. The price is that the rows after this one are not run.
      ASSERT_FALSE(out.empty());
      // The Error line must be the very last. Even a blank line after it would fail, since
      // lines_of keeps an empty line that is followed by its own line break, and back() would then
      // be that empty one.
      EXPECT_EQ(out.back(), row.error);
    }
  }
}

// A data file read from standard input goes by two names. The report repeats the argument, "-", as
// it was given, while the diagnostics say "<stdin>" where a file's name would stand, so that their
// lines keep the form name:line:column.
TEST(Diagnostics, NamesStandardInputSo) {
  TempDir dir;
  // The name is deliberately not bitloom.ini: if "-" were ignored and the usual file looked for,
  // there would be none and the messages would differ. The text bank9 contains neither bank0 nor
  // bank1, so pack selects nothing and the run stops with a message that has a position to show.
  write_file(dir.path / "data.txt", "[Main]\npack = bank9\n");
  // Names just the one option it needs; the others keep their defaults. The path is joined to
  // dir.path because the file is opened by the test's side of the run and the bare name would
  // depend on which directory is current at that moment.
  const Outcome result = run_in(dir.path, {"-c", "-"}, {.stdin_path = (dir.path / "data.txt").string()});
  EXPECT_EQ(result.status, 1);
  // The whole output is compared here, not the last line alone, so the line with the file's name
  // and both line breaks are checked as well.
  EXPECT_EQ(result.out, "Reading: -\nError: pack value is wrong\n");
  // The position is the same as for a file: the value follows the 7 bytes of "pack = " on the
  // second line. Comparing the full text also shows that the message ends in a line break and that
  // nothing follows it; 'bank9' is one character from a bank word, yet no further line points that
  // out.
  EXPECT_EQ(
      result.err,
      "<stdin>:2:8: error: pack value 'bank9' names no bank; write bank0, bank1, or both (bank0 bank1), in "
      "lower case: case matters\n");
}

// Helper keys, sections of the file's own and DEFAULT values are ordinary
// use: a clean file says nothing on stderr.
TEST(Diagnostics, ACleanFileWithHelperKeysSaysNothing) {
  // The file below is made of things that come close to a warning without earning one, so that a
  // check which grows too eager fails here even if the rows that expect its warning still pass.
  TempDir dir;
  // The items of Digit1 come together from two keys. `head` ends in a comma of its own, and
  // `pause` takes `stop` twice, so the value becomes (0x01, 0x02, 0x0F, 0x00, 0x0F, 0x00), six
  // items. Without that comma 0x02 and 0x0F would run into one item and the file would be refused.
  // Digit8 spreads its list over indented lines with a remark line between them, and its closing
  // ')' is indented too, as it must be to stay part of the value.
  write_file(
      dir.path / "bitloom.ini",
      "# the clock\n[DEFAULT]\nstop = 0x0F, 0x00\npause = %(stop)s, %(stop)s\n\n[Notes]\nauthor = me\n"
      "Digit0 = not read here\n\n[Main]\npack = bank0 bank1\n\n[Bank0]\nhead = 0x01, 0x02,\n"
      "Digit1 = (%(head)s %(pause)s)\nDigt = %(stop)s\nDigit2 = %(digt)s\n[Bank1]\nDigit8 = (\n    1, 2,\n"
      "  # between\n    3,\n    )\n");
  // Run the same way as the table's rows, so the silence is that of the plain command and not of
  // an option that mutes the warnings.
  const Outcome result = run_in(dir.path, {});
  // The report is added to the failure because its last line tells why a run stopped; the status
  // alone would just show that it did.
  EXPECT_EQ(result.status, 0) << result.out;
  // `Digt` is one typo from a digit's name, but Digit2 takes it as %(digt)s, in other case, and a
  // key that is taken is no slip. `Digit0` is in [Notes], which is no bank, so its name isn't
  // measured against the digits. Both banks are selected and both have digits, so neither the
  // blank image nor digits left out are warned of.
  EXPECT_EQ(result.err, "");
}

// The record itself: each kind of warning is shown 20 times, and a note
// counts the rest once its kind is all in; lost data is never capped, and
// errors keep their own count.
TEST(DiagnosticsRecord, ShowsTwentyWarningsOfAKindThenCountsThem) {
  // One record takes the whole sequence below, and what a call does depends on those before it:
  // the counts per kind, and which notes have been given. The calls can't be reordered without
  // changing the list expected at the end.
  Diagnostics diagnostics;
  // 25 is five past the limit. The two kinds take turns, so a limit counted over both together
  // would cut them off after ten rounds; counted by kind, the first runs to 20 and the other isn't
  // touched.
  for (std::size_t i = 1; i <= 25; ++i) {
    // Rounds 1 to 20 are stored as lines. Rounds 21 to 25 raise the count and leave no line, and
    // it is this difference that the note has to report.
    add_warning(&diagnostics, WarningKind::text_after_header, i, 1, "after " + std::to_string(i));
    // The same line number with column 2, so the two lines of a round can be told apart and their
    // order checked. All 25 must come through, since each tells of data that doesn't reach the
    // image as written.
    add_warning(&diagnostics, WarningKind::lost_data, i, 2, "lost " + std::to_string(i));
  }
  // Lets a caller ask first, before it goes to the trouble of making a message that wouldn't be
  // shown. Asking isn't counting: the total in the note is 26, which is the 25 added above and the
  // one counted below, with nothing for this call.
  EXPECT_FALSE(shows_warning(&diagnostics, WarningKind::text_after_header));
  // A kind not yet used has its full room, whatever the other kinds have spent. This question uses
  // up none of it either, for 20 warnings of this kind are still shown further down.
  EXPECT_TRUE(shows_warning(&diagnostics, WarningKind::key_near_miss));
  // For a warning that is known not to be shown: it goes into the total without a text or a place.
  // The count rises from 25 to 26, and the number not shown from 5 to 6.
  count_warning(&diagnostics, WarningKind::text_after_header);
  // Called once the kind is finished and before the next begins, which puts its note straight
  // after its own warnings. The note says 26 less 20, so 6. lost_data has 25 entries as well but
  // nothing unshown, and gets no note.
  note_unshown_warnings(&diagnostics);
  note_unshown_warnings(&diagnostics);  // nothing new to count
  // One past the limit, to reach the singular wording of the note. The lines start at 101, clear
  // of the 1 to 25 used above, so a message under the wrong kind can be seen by its number.
  for (std::size_t i = 1; i <= 21; ++i) {
    add_warning(&diagnostics, WarningKind::key_near_miss, 100 + i, 3, "key " + std::to_string(i));
  }
  // Added when the kind before it is already full. It must be shown all the same, and must not be
  // taken into the number of warnings that the next note gives.
  add_error(&diagnostics, 200, 4, "an error");
  // The third call on this record adds one note, for the key names: 21 less 20. The count for text
  // after a header stands at 26 still, and as it was noted earlier it must not be noted again.
  note_unshown_warnings(&diagnostics);

  // Built in the order of the calls, because the record keeps that order and doesn't sort by line.
  // It comes to 68 lines: 45 from the first loop, a note, 20 key warnings, the error and the
  // second note.
  std::vector<std::string> expected;
  for (std::size_t i = 1; i <= 25; ++i) {
    // The limit falls in the middle of this loop: up to 20 a round gives two lines, and from 21 to
    // 25 the one about lost data alone, so 20 + 25 = 45.
    if (i <= 20) expected.push_back("t:" + std::to_string(i) + ":1: warning: after " + std::to_string(i));
    expected.push_back("t:" + std::to_string(i) + ":2: warning: lost " + std::to_string(i));
  }
  // Stands once, though the function that writes it was called three times. It has the name and no
  // position, like the note for errors, and the words after "about" are those for this kind, so
  // the two notes can't be mistaken for each other.
  expected.push_back("t: note: 6 more warnings about text after a section header not shown; 26 in all");
  for (std::size_t i = 1; i <= 20; ++i) {
    expected.push_back("t:" + std::to_string(100 + i) + ":3: warning: key " + std::to_string(i));
  }
  // Between the warnings and their note: the note is written when it is asked for, not when the
  // limit is passed, and the error was added before that call.
  expected.push_back("t:200:4: error: an error");
  // "1 more warning", not "warnings": the wording follows the number not shown, which is 1 here,
  // and not the total of 21.
  expected.push_back(
      "t: note: 1 more warning about key names one slip from a key that is read not shown; 21 in all");
  // Both sides are joined into one text for the sake of the failure message. For strings of
  // several lines GoogleTest prints a diff that points at the lines that differ, while a printed
  // vector of 68 entries would be cut short before its end.
  std::string got;
  // Turned into lines by the function that gives the compiler form, so the test covers that form
  // too: a position where there is one, and the word for the severity. "t" is the file's name in
  // them.
  for (const Diagnostic& d : diagnostics.shown) got += diagnostic_line("t", d) + "\n";
  std::string want;
  for (const std::string& line : expected) want += line + "\n";
  // One comparison covers what is shown, what is held back, the order and the notes. Two tests for
  // the parts would miss a note that is right in itself but stands in the wrong place.
  EXPECT_EQ(got, want);
  // The warnings and the notes leave this count alone: after 72 warnings, shown or not, it holds
  // the single error. A warning counted here by mistake wouldn't show in the text compared above.
  EXPECT_EQ(diagnostics.errors, 1u);
}

}  // namespace
}  // namespace bitloom
