#include "readback/output_content.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    std::uintmax_t size = 0;  // of the whole file; 0: the head's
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
      // One line of Cyrillic and one of Chinese, as Notepad saves them: no
      // line break, and no ASCII.
      {"UTF-16 with its mark, one line of Cyrillic", std::string("\xFF\xFE\x1C\x04\x38\x04\x40\x04", 8),
       OutputContent::text},
      {"big-endian UTF-16 with its mark, one line of Chinese", std::string("\xFE\xFF\x4E\x2D\x65\x87", 6),
       OutputContent::text},
      // A high surrogate followed by no low one: no text.
      {"0xFF 0xFE and a surrogate without its pair", std::string("\xFF\xFE\x00\xD8\x41\x00\n\x00", 8),
       OutputContent::image},
      {"UTF-16 with its mark holding a control character", "\xFF\xFE" + utf16_ascii("ab\x01\n", true),
       OutputContent::image},
      {"a NUL", std::string("ab\0cd", 5), OutputContent::binary},
      {"every byte 0x00", std::string(2048, '\0'), OutputContent::binary},
      {"an escape character", "\x1B[0m\n", OutputContent::binary},
      {"a unit separator, the last control character", "a\x1F\n", OutputContent::binary},
      {"DEL", "a\x7F\n", OutputContent::binary},
      {"tab, form feed, CR and LF", "a\tb\fc\r\n", OutputContent::text},
      {"UTF-16 without a mark", utf16_ascii("notes\r\n", true), OutputContent::text},
      {"big-endian UTF-16 without a mark", utf16_ascii("[Main]\n", false), OutputContent::lpc_data},
      // NULs on both sides: no UTF-16.
      {"NULs at both places", std::string("a\0\0b", 4), OutputContent::binary},
      // NULs on one side, but as UTF-16 a control character.
      {"NULs on one side around a control character", std::string("a\0\x01\0", 4), OutputContent::binary},
      // Four ASCII code units make UTF-16; three don't.
      {"NULs on one side around three ASCII characters", "\x1C\x04" + utf16_ascii("ab\n", true),
       OutputContent::binary},
      {"NULs on one side around four ASCII characters", "\x1C\x04" + utf16_ascii("ab\r\n", true),
       OutputContent::text},
      // Twenty Cyrillic letters (U+041C), then [main]: most of it beyond ASCII.
      {"UTF-16 without a mark, most of it Cyrillic",
       [] {
         std::string text;
         for (int i = 0; i < 20; ++i) text += "\x1C\x04";
         return text + utf16_ascii("\n[main]\n", true);
       }(),
       OutputContent::text},
      {"a data file", "[Main]\npack = bank0\n", OutputContent::lpc_data},
      // A data file bitloom reads is kept whatever else it holds.
      {"a data file with a NUL in a remark", std::string("[Main]\n# a\0b\npack = bank0\n", 22),
       OutputContent::lpc_data},
      {"a data file with an escape in a remark", "[Main]\n# \x1B[1mloud\x1B[0m\npack = bank0\n",
       OutputContent::lpc_data},
      {"a data file ending in a DOS end-of-file mark", "[Main]\npack = bank0\n\x1A", OutputContent::lpc_data},
      // Past the data-file limit no file is one.
      {"[Main] and NULs past the data-file limit", std::string("[Main]\npack = bank0\n\0\0", 22),
       OutputContent::binary, (std::uintmax_t{256} << 20) + 1},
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
    const std::uintmax_t size = row.size != 0 ? row.size : row.head.size();
    EXPECT_STREQ(content_name(output_content(row.head, size)), content_name(row.expected));
    EXPECT_EQ(may_replace(output_content(row.head, size)), row.expected == OutputContent::empty ||
                                                               row.expected == OutputContent::image ||
                                                               row.expected == OutputContent::binary);
  }
}

}  // namespace
}  // namespace bitloom
