#include "config/ini_reader.h"

#include <gtest/gtest.h>

#include "config_text.h"
#include "files/read_all.h"
#include "core/text_util.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace bitloom {
namespace {

using namespace std::string_literals;

// One line per section and per key: "[name]" and "name.key=value", keys in
// the order of their lower-case names, with the value's line breaks shown as
// "|", so that a row's expectation fits on a line.
std::string dump(const Config& config) {
  std::string out;
  for (const auto& [name, section] : config.sections) {
    out += "[" + name + "]";
    std::map<std::string, std::string> keys;
    for (const ConfigEntry& entry : section.entries) {
      std::string value = value_text(entry);
      for (char& c : value) c = c == '\n' ? '|' : c;
      keys[to_lower(key_name(entry))] = " " + std::string(key_name(entry)) + "=" + value;
    }
    for (const auto& [lower, text] : keys) out += text;
    out += ";";
  }
  return out;
}

// The entry for `key` in section `name`; the test fails when there is none.
const ConfigEntry& entry_of(const Config& config, const std::string& name, std::string_view key) {
  const ConfigEntry* entry = find_own_entry(config.sections.at(name), key);
  if (entry == nullptr) throw std::runtime_error("no key " + std::string(key) + " in [" + name + "]");
  return *entry;
}

struct ReadCase {
  const char* what;
  std::string text;
  std::string expected;  // dump of the result, or the error line and detail
};

TEST(ReadConfigText, AcceptsTheDialect) {
  const ReadCase cases[] = {
      {"empty file", "", ""},
      {"plain keys", "[Main]\npack = bank0\n", "[Main] pack=bank0;"},
      {"colon splits too", "[Main]\npack: bank0\n", "[Main] pack=bank0;"},
      {"first sign splits", "[S]\na = b:c=d\nx : y = z\n", "[S] a=b:c=d x=y = z;"},
      {"empty value", "[S]\nk =\n", "[S] k=;"},
      {"remarks anywhere", "# top\n; top\n[S]\n  # indented\nk = v\n", "[S] k=v;"},
      {"remark sign on the key line is text", "[S]\nk = # not a remark\n  ; nor this? yes, a remark\n  x\n",
       "[S] k=# not a remark|x;"},
      {"CRLF blank line inside a value", "[S]\r\nk = a\r\n\r\n  b\r\n", "[S] k=a||b;"},
      {"remark sign inside a value is text", "[Main]\npack = bank0 ; bank1\n", "[Main] pack=bank0 ; bank1;"},
      {"header keeps blanks and case", "[ Main ]\na=1\n[main]\nb=2\n", "[ Main ] a=1;[main] b=2;"},
      {"text after header ignored", "[Main] trailing\n[S]]x\n", "[Main];[S];"},
      {"indented header and key", "  [S]\n    k = v\n", "[S] k=v;"},
      {"continuation", "[S]\nk = 1,\n  2,\n\t3\n", "[S] k=1,|2,|3;"},
      {"continuation after empty key value", "[S]\nk =\n  1\n  2\n", "[S] k=|1|2;"},
      {"inner blank kept, trailing dropped", "[S]\nk = a\n\n  b\n\n\nj = c\n", "[S] j=c k=a||b;"},
      {"remark inside a value skipped", "[S]\nk = a\n# note\n  b\n", "[S] k=a|b;"},
      {"indented header continues the value", "[S]\nk = a\n  [T]\nj = b\n", "[S] j=b k=a|[T];"},
      {"continuation measured from key indent", "[S]\n  k = a\n  j = b\n   c\n", "[S] j=b|c k=a;"},
      {"not deeper ends the value", "[S]\n  k = a\n j = b\n", "[S] j=b k=a;"},
      {"DEFAULT merges", "[DEFAULT]\na=1\n[S]\n[DEFAULT]\nb=2\n", "[DEFAULT] a=1 b=2;[S];"},
      {"CRLF line ends", "[S]\r\nk = a\r\n  b\r\n", "[S] k=a|b;"},
      {"no final line break", "[S]\nk = v", "[S] k=v;"},
      {"lone CR line ends", "[Main]\rpack = bank0\r[Bank0]\rDigit1 = (1,\r  2)\r",
       "[Bank0] Digit1=(1,|2);[Main] pack=bank0;"},
      {"remark ended by a lone CR", "[S]\r# words\rDigit1 = (1, 2, 3)\r", "[S] Digit1=(1, 2, 3);"},
      {"LF, CRLF and CR mixed", "[S]\nk = a\r\n  b\r  c\n", "[S] k=a|b|c;"},
      {"two CRs are a blank line inside a value", "[S]\rk = a\r\r  b\r", "[S] k=a||b;"},
      {"CR LF CR is two line ends", "[S]\rk = a\r\n\r  b", "[S] k=a||b;"},
      {"non-ASCII and NUL bytes in a value", "[S]\nk = \xC3\xA9\0x\n"s, "[S] k=\xC3\xA9\0x;"s},
  };
  for (const ReadCase& row : cases) {
    SCOPED_TRACE(row.what);
    Config config;
    ConfigError err;
    ASSERT_TRUE(testing::parse_into(row.text, "t.ini", &config, &err)) << err.message;
    EXPECT_EQ(dump(config), row.expected);
  }
}

// The report's line for the first fault, then every diagnostic, in the
// form the run prints them, " | " between them.
std::string refusal(const std::string& text, const SectionFilter& keep = {}) {
  ConfigError err;
  Diagnostics diagnostics;
  const std::optional<Config> config = read_config_text(text, "t.ini", &err, &diagnostics, keep);
  std::string out = config ? dump(*config) : err.message + " /";
  for (const Diagnostic& d : diagnostics.shown)
    out += (out.back() == '/' ? " " : " | ") + diagnostic_line("t.ini", d);
  return out;
}

TEST(ReadConfigText, RefusesMalformedFiles) {
  const ReadCase cases[] = {
      {"key before any header", "pack = bank0\n[Main]\n",
       "wrong config format / t.ini:1:1: error: 'pack = bank0' stands before any section header; put a "
       "header "
       "such as [Main] above it"},
      {"line without a sign", "[Main]\npack = bank0\n\ngarbage\n",
       "wrong config format / t.ini:4:1: error: 'garbage' is neither a [section] header nor a key = value "
       "line"},
      {"an indented line that continues nothing", "[Main]\n  pack = bank0\n  garbage\n",
       "wrong config format / t.ini:3:3: error: 'garbage' is neither a [section] header nor a key = value "
       "line; a "
       "value's lines must be indented deeper than its key"},
      {"empty brackets", "[S]\n[]\n",
       "wrong config format / t.ini:2:1: error: '[]' is neither a [section] header nor a key = value line"},
      {"unclosed header", "[S]\n[Bank0\n",
       "wrong config format / t.ini:2:1: error: '[Bank0' is no section header: it lacks its closing ']'"},
      {"empty key", "[S]\n = v\n",
       "wrong config format / t.ini:2:2: error: '= v' has no key name before its '='"},
      {"control bytes are escaped", "[S]\nab\0\x1b\n"s,
       "wrong config format / t.ini:2:1: error: 'ab\\x00\\x1B' is neither a [section] header nor a key = "
       "value line"},
      {"byte-order mark", "\xEF\xBB\xBF[Main]\npack = bank0\n",
       "wrong config format / t.ini:1:1: error: the file begins with a UTF-8 byte-order mark; save it "
       "without one"},
      {"section twice", "[Bank0]\n[Main]\n[Bank0]\n",
       "section [Bank0] given twice (lines 1 and 3) / t.ini:3:1: error: section [Bank0] is given a second "
       "time; "
       "merge the two or rename one | t.ini:1:1: note: [Bank0] is first given here"},
      {"key twice, any case", "[Bank0]\nDigit1 = 1\nDIGIT1 = 2\n",
       "[Bank0] DIGIT1 given twice (lines 2 and 3) / t.ini:3:1: error: [Bank0] DIGIT1 is given a second "
       "time (names are compared without regard to case); keep one | t.ini:2:1: note: [Bank0] Digit1 is "
       "first given here"},
      {"key twice across DEFAULT headers", "[DEFAULT]\na=1\n[DEFAULT]\nA=2\n",
       "[DEFAULT] A given twice (lines 2 and 4) / t.ini:4:1: error: [DEFAULT] A is given a second time "
       "(names are compared without regard to case); keep one | t.ini:2:1: note: [DEFAULT] a is first "
       "given here"},
      {"key three times: each repeat against the first", "[S]\nk = 1\nk = 2\nK = 3\n",
       "[S] k given twice (lines 2 and 3) / t.ini:3:1: error: [S] k is given a second time "
       "(names are compared without regard to case); keep one | t.ini:2:1: note: [S] k is first given here | "
       "t.ini:4:1: error: [S] K is given a second time (names are compared without regard to case); "
       "keep one | t.ini:2:1: note: [S] k is first given here"},
      {"a repeated key's value lines are read as its value", "[S]\nk = 1\nk = 2\n  3\n",
       "[S] k given twice (lines 2 and 3) / t.ini:3:1: error: [S] k is given a second time "
       "(names are compared without regard to case); keep one | t.ini:2:1: note: [S] k is first given here"},
      {"every malformed line, the first on the report", "[S]\nk = 1\nk = 2\nbad\n",
       "[S] k given twice (lines 2 and 3) / t.ini:3:1: error: [S] k is given a second time "
       "(names are compared without regard to case); keep one | t.ini:2:1: note: [S] k is first given here | "
       "t.ini:4:1: error: 'bad' is neither a [section] header nor a key = value line"},
      {"a malformed line, then a repeat", "[S]\nbad\n[S]\n",
       "wrong config format / t.ini:2:1: error: 'bad' is neither a [section] header nor a key = value line | "
       "t.ini:3:1: error: section [S] is given a second time; merge the two or rename one | t.ini:1:1: note: "
       "[S] "
       "is first given here"},
      {"text after a header is a warning", "[Main] pack = bank0\n",
       "[Main]; | t.ini:1:8: warning: text after "
       "the section header is ignored: 'pack = bank0'; put it on a line of its own"},
  };
  for (const ReadCase& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(refusal(row.text), row.expected);
  }
}

// A run keeps the keys of the sections it may take, and no others; every
// section is still checked for repeats, kept or not.
TEST(ReadConfigText, KeepsOnlyTheSectionsAskedForAndChecksThemAll) {
  const SectionFilter keep = [](std::string_view name) { return name == "Main" || name == "DEFAULT"; };
  const ReadCase cases[] = {
      {"others dropped", "[Notes]\na = 1\n[Main]\npack = bank0\n[More]\nb = 2\n", "[Main] pack=bank0;"},
      {"DEFAULT kept and merged", "[DEFAULT]\na = 1\n[X]\n[DEFAULT]\nb = 2\n", "[DEFAULT] a=1 b=2;"},
      {"the same key in two dropped sections", "[X]\na = 1\n[Y]\na = 2\n", ""},
      {"a key twice in a dropped section", "[X]\na = 1\nb = 2\nA = 3\n", "[X] A given twice (lines 2 and 4)"},
      {"a dropped section twice", "[X]\n[Main]\n[X]\n", "section [X] given twice (lines 1 and 3)"},
      {"a kept section twice", "[Main]\na = 1\n[X]\n[Main]\na = 2\n",
       "section [Main] given twice (lines 1 and 4)"},
  };
  for (const ReadCase& row : cases) {
    SCOPED_TRACE(row.what);
    const std::string got = refusal(row.text, keep);
    EXPECT_EQ(got.substr(0, got.find(" / ")), row.expected);
  }
}

TEST(ReadConfigText, LooksUpKeysWithoutCaseAndFallsBackToDefault) {
  Config config;
  ConfigError err;
  ASSERT_TRUE(
      testing::parse_into("[DEFAULT]\nDigit3 = d\npack = p\n[Bank0]\nDIGIT2 = own\n", "t", &config, &err));
  const ConfigSection* bank = find_section(config, "Bank0");
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(find_section(config, "bank0"), nullptr);
  EXPECT_EQ(value_text(*find_entry(config, *bank, "digit2")), "own");
  EXPECT_EQ(value_text(*find_entry(config, *bank, "digit3")), "d");
  EXPECT_EQ(find_entry(config, *bank, "digit4"), nullptr);
}

// Each line of a value maps back to the file line it stands on, remarks
// and blank lines counted; a '#' on the key line is text, not a remark.
TEST(ReadConfigText, MapsValueLinesToFileLines) {
  struct Case {
    std::string text;  // a section [S] with one key k, from line 2
    std::string value;
    std::vector<std::size_t> lines;  // file line of each value line
  };
  const Case cases[] = {
      {"[S]\nk = #a,\n# skipped\n  b\n", "#a,\nb", {2, 4}},
      {"[S]\nk = a,\n  b,\n# one\n; two\n  c,\n\n  d\n", "a,\nb,\nc,\n\nd", {2, 3, 6, 7, 8}},
      {"[S]\rk = a,\r# one\r\n  b\r\r  c", "a,\nb\n\nc", {2, 4, 5, 6}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    Config config;
    ConfigError err;
    ASSERT_TRUE(testing::parse_into(row.text, "t", &config, &err));
    const ConfigEntry& entry = entry_of(config, "S", "k");
    EXPECT_EQ(value_text(entry), row.value);
    std::vector<std::size_t> lines;
    ValueLineCursor cursor = value_lines(entry);
    for (std::string_view line; next_value_line(cursor, &line);) lines.push_back(line_at(entry, line.data()));
    EXPECT_EQ(lines, row.lines);
  }
}

// Reading a file and parsing it must give the same result however the text is cut
// into reads; a pipe hands it small pieces.
TEST(ReadConfig, ReadsFromADescriptorInPieces) {
  std::string text = "[S]\nk = " + std::string(200000, '1') + "\n  2\r\nj = x";
  int fds[2];
#ifdef _WIN32
  ASSERT_EQ(_pipe(fds, 4096, _O_BINARY), 0);
#else
  ASSERT_EQ(pipe(fds), 0);
#endif
  FILE* writer = fdopen(fds[1], "wb");
  ASSERT_NE(writer, nullptr);
  // A thread feeds the pipe in odd-sized pieces while this one reads.
  std::thread feeder([&] {
    for (std::size_t i = 0; i < text.size(); i += 777) {
      fwrite(text.data() + i, 1, std::min<std::size_t>(777, text.size() - i), writer);
      fflush(writer);
    }
    fclose(writer);
  });
  ConfigError err;
  TextBuffer whole;
  std::string reason;
  const bool read = read_all(fds[0], max_config_size, &whole, &reason) == ReadResult::whole;
  close(fds[0]);
  feeder.join();
  ASSERT_TRUE(read) << reason;
  const std::optional<Config> config = read_config(std::move(whole), &err);
  ASSERT_TRUE(config) << err.message;
  EXPECT_EQ(value_text(entry_of(*config, "S", "k")), std::string(200000, '1') + "\n2");
  EXPECT_EQ(value_text(entry_of(*config, "S", "j")), "x");
}

// A line ends at its first LF, CRLF or lone CR wherever that stands: the
// search goes by windows of 256, 512, 1024... bytes, so line ends just
// before, on and after a window's edge are worked out here by hand, and
// random texts are checked against a byte-by-byte reading.
TEST(LineLength, FindsTheFirstLineEndAcrossSearchWindows) {
  struct Case {
    std::string text;
    std::size_t length;
    std::size_t next;
  };
  const std::string x255(255, 'x');
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 3, 3},
      {"a\nb", 1, 2},
      {"a\r\nb", 1, 3},
      {"a\rb", 1, 2},
      {"a\r", 1, 2},
      {"\n\r", 0, 1},
      {"\r\r\n", 0, 1},
      {x255 + "\r\nb", 255, 257},  // CR last in the first window, its LF in the second
      {x255 + "x\r", 256, 257},    // a lone CR first in the second window
      {x255 + "x\n", 256, 257},    // an LF first in the second window
      {std::string(300, 'x') + "\r" + std::string(5000, 'y') + "\n", 300, 301},  // lone CR, LF far on
      {std::string(100, 'x') + "\n" + std::string(400, 'y') + "\r", 100, 101},   // LF before a CR
      {std::string(767, 'x') + "\r\n", 767, 769},  // CRLF across the second window's edge
      {std::string(70000, 'x') + "\r", 70000, 70001},
      {std::string(1000, 'x'), 1000, 1000},  // no line end at all
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text.size());
    std::size_t next = 99;
    EXPECT_EQ(line_length(row.text, &next), row.length);
    EXPECT_EQ(next, row.next);
  }

  std::uint32_t seed = 12345;
  const auto random = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string text(random(3000), 'x');
    for (std::uint32_t ends = random(4); ends > 0; --ends) {
      if (!text.empty()) text[random(static_cast<std::uint32_t>(text.size()))] = random(2) ? '\r' : '\n';
    }
    std::size_t end = 0;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    std::size_t want_next = end;
    if (end < text.size())
      want_next += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    SCOPED_TRACE("round " + std::to_string(round));
    std::size_t next = 0;
    ASSERT_EQ(line_length(text, &next), end);
    ASSERT_EQ(next, want_next);
  }
}

}  // namespace
}  // namespace bitloom
