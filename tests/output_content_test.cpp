#include "readback/output_content.h"

#include <gtest/gtest.h>

#include <string>

namespace bitloom {
namespace {

const char* content_name(OutputContent content) {
  switch (content) {
    case OutputContent::empty:
      return "empty";
    case OutputContent::image:
      return "image";
    case OutputContent::binary:
      return "binary";
    case OutputContent::lpc_data:
      return "lpc_data";
    case OutputContent::text:
      break;
  }
  return "text";
}

// Each ASCII character of `text` with a NUL after it (little-endian) or
// before it (big-endian), as UTF-16 writes ASCII.
std::string utf16_ascii(const std::string& text, bool little_endian) {
  std::string bytes;
  for (const char c : text) bytes += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
  return bytes;
}

// What may be replaced is named; everything else is text. The rows around
// UTF-16 show both sides of each of its tests.
TEST(OutputContent, NamesWhatMayBeReplacedAndTakesTheRestForText) {
  struct Case {
    const char* what;
    std::string head;
    OutputContent expected;
  };
  const std::string sparse_image = "\xFF\xFF" + std::string(2046, '\xFE');
  const Case cases[] = {
      {"nothing", "", OutputContent::empty},
      {"an image", sparse_image, OutputContent::image},
      {"a chip's dump of any size", "\xFF" + std::string(4095, '\x5A'), OutputContent::image},
      {"a lead byte one bit off, 0xFF at 1024",
       std::string(1024, '\xFE') + "\xFF" + std::string(1023, '\xFE'), OutputContent::image},
      {"0xFF 0xFE and bytes no text begins with", "\xFF\xFE\xFF" + std::string(2045, '\xFE'),
       OutputContent::image},
      {"UTF-16 with its mark, ASCII first", "\xFF\xFE" + utf16_ascii("[Main]\r\n", true),
       OutputContent::lpc_data},
      // U+041C U+0438, then a line break: text, though no ASCII comes first.
      {"UTF-16 with its mark, Cyrillic first", std::string("\xFF\xFE\x1C\x04\x38\x04\n\0", 8),
       OutputContent::text},
      {"UTF-16 with its mark holding a control character", "\xFF\xFE" + utf16_ascii("ab\x01\n", true),
       OutputContent::image},
      {"a NUL", std::string("ab\0cd", 5), OutputContent::binary},
      {"every byte 0x00", std::string(2048, '\0'), OutputContent::binary},
      {"an escape character", "\x1B[0m\n", OutputContent::binary},
      {"DEL", "a\x7F\n", OutputContent::binary},
      {"tab, form feed, CR and LF", "a\tb\fc\r\n", OutputContent::text},
      {"UTF-16 without a mark", utf16_ascii("notes\r\n", true), OutputContent::text},
      {"big-endian UTF-16 without a mark", utf16_ascii("[Main]\n", false), OutputContent::lpc_data},
      // NULs on both sides: no UTF-16.
      {"NULs at both places", std::string("a\0\0b", 4), OutputContent::binary},
      // NULs on one side, but as UTF-16 a control character.
      {"NULs on one side around a control character", std::string("a\0\x01\0", 4), OutputContent::binary},
      // Three code units beyond ASCII to one in it: less than a quarter.
      {"NULs on one side, little of it ASCII",
       std::string("\x01\x02\x03\x04\x05\x06"
                   "a\0",
                   8),
       OutputContent::binary},
      {"a data file", "[Main]\npack = bank0\n", OutputContent::lpc_data},
      {"[Mian]", "[Mian]\npack = bank0\n", OutputContent::text},
      {"Windows-1252", "[Main\xA0]\n", OutputContent::text},
      {"UTF-8 beyond ASCII",
       "Stra\xC3\x9F"
       "e\n",
       OutputContent::text},
      {"an Intel HEX read-back", ":00000001FF\n", OutputContent::text},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_STREQ(content_name(output_content(row.head)), content_name(row.expected));
    EXPECT_EQ(may_replace(output_content(row.head)), row.expected == OutputContent::empty ||
                                                         row.expected == OutputContent::image ||
                                                         row.expected == OutputContent::binary);
  }
}

}  // namespace
}  // namespace bitloom
