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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(holds_main_line(c.text), c.data_file);
  }
}

}  // namespace
}  // namespace bitloom
