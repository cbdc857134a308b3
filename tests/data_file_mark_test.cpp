#include "config/data_file_mark.h"

#include <gtest/gtest.h>

#include <string>

namespace bitloom {
namespace {

TEST(DataFileMark, MainLineAmongBlanksAndLineEnds) {
  struct Case {
    std::string text;
    bool data_file;
  };
  const Case cases[] = {
      {"[Main]", true},
      {"[Main]\n", true},
      {"# clock\n[Main]\npack = bank0\n", true},
      {" \t[Main]\t \n", true},
      {"x\r\n[Main]\r\n", true},
      {"x\r[Main]\ry", true},
      {"", false},
      {"[main]\n", false},
      {"[ Main ]\n", false},
      {"x[Main]\n", false},
      {"[Main]x\n", false},
      {"[Main\n]\n", false},
      {"pack = [Main]\n", false},
      {std::string("\xFF\xFF[Main]\xFE", 10), false},
      {std::string("\xFF\n[Main]\n\xFE", 10), true},
      // Saved as UTF-16, with and without a byte-order mark.
      {std::string("\xFF\xFE[\0M\0a\0i\0n\0]\0\r\0\n\0", 18), true},
      {std::string("\0[\0M\0a\0i\0n\0]\0\n", 14), true},
      {std::string("\xFE\xFF\0[\0m\0a\0i\0n\0]\0\n", 16), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(holds_main_line(c.text), c.data_file);
  }
}

// The first 64 bytes decide: NUL at every odd offset and no even one is
// little-endian, the reverse big-endian; a byte-order mark decides alone.
TEST(DataFileMark, TellsUtf16ByItsMarkOrItsNuls) {
  struct Case {
    std::string text;
    const char* kind;  // null: not UTF-16
  };
  const std::string le_64 = [] {
    std::string text;
    for (int i = 0; i < 32; ++i) text += std::string{'a', '\0'};
    return text;
  }();
  const Case cases[] = {
      {"\xFF\xFE", "little-endian, with a byte-order mark"},
      {"\xFE\xFFx", "big-endian, with a byte-order mark"},
      {std::string("a\0", 2), "little-endian, no byte-order mark"},
      {std::string("a\0b", 3), "little-endian, no byte-order mark"},
      {std::string("\0a", 2), "big-endian, no byte-order mark"},
      {le_64 + "no NULs after the first 64 bytes", "little-endian, no byte-order mark"},
      {"", nullptr},
      {"a", nullptr},  // one byte has no odd offset to judge by
      {std::string("\0", 1), nullptr},
      {std::string("a\0b\0cd", 6), nullptr},
      {std::string("\0\0", 2), nullptr},
      {"\xEF\xBB\xBF[Main]", nullptr},
      {"\xFF\xFF", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const char* kind = utf16_kind(c.text);
    EXPECT_EQ(kind == nullptr ? std::string("(none)") : kind, c.kind == nullptr ? "(none)" : c.kind);
  }
}

}  // namespace
}  // namespace bitloom
