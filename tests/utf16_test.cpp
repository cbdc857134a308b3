#include "config/utf16.h"
#include "readback/file_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace bitloom {
namespace {

// The first 64 bytes decide: NUL at odd offsets in at least half the code
// units and at no even offset is little-endian, the reverse big-endian; a
// byte-order mark decides alone.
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
  // 32 code units, the first `letters` ASCII with their NUL, the rest
  // letters beyond Latin-1, with none.
  const auto half_of_64 = [](int letters) {
    std::string text;
    for (int i = 0; i < 32; ++i) text += i < letters ? std::string{'a', '\0'} : std::string{'\x13', '\x20'};
    return text + std::string(8, '\0');  // past the 64 bytes, NULs don't count
  };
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
      {std::string("a\0b\0cd", 6), "little-endian, no byte-order mark"},  // "ab" and a letter beyond Latin-1
      {std::string("\0abc\0d", 6), "big-endian, no byte-order mark"},
      {std::string("a\0bcde", 6), nullptr},  // one code unit of three
      {std::string("ab\0", 3), nullptr},     // a NUL with no code unit of its own
      {std::string("a\0b\0\0c", 6), nullptr},
      // Half the code units of the first 64 bytes is enough; fewer isn't.
      {std::string("a\0bc", 4), "little-endian, no byte-order mark"},
      {half_of_64(16), "little-endian, no byte-order mark"},
      {half_of_64(15), nullptr},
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

// An image begins with 0xFF, which no text does but UTF-16's little-endian
// mark; that mark is followed by an ASCII letter and a NUL.
TEST(DataFileMark, TellsAnImageFromText) {
  struct Case {
    const char* what;
    std::string text;
    bool image;
  };
  const auto image_of = [](std::string head) { return head + std::string(2048 - head.size(), '\xFE'); };
  const Case cases[] = {
      {"an image", image_of("\xFF\xFE\xFE\xFF"), true},
      {"an image of all 0xFF", std::string(2048, '\xFF'), true},
      {"an image that starts like UTF-16 but for its third byte", image_of(std::string("\xFF\xFE\x80\0", 4)),
       true},
      {"an image that starts like UTF-16 but for its fourth byte",
       image_of("\xFF\xFE"
                "A\xFF"),
       true},
      {"a UTF-16 data file of 2048 bytes whose first letter is beyond ASCII",
       image_of(std::string("\xFF\xFE\xC4\0=\0\n\0[\0M\0a\0i\0n\0]\0\n\0", 22)), false},
      // A chip read with one bad bit in Bank0's lead byte, Bank1's intact.
      {"one bit off 0xFF at the start, 0xFF at offset 1024",
       "\x7F" + std::string(1023, '\xFE') + "\xFF" + std::string(1023, '\xFE'), true},
      {"0xFE at the start, 0xFF at offset 1024",
       "\xFE\xFE" + std::string(1022, '\x00') + "\xFF" + std::string(1023, '\x00'), true},
      {"one bit off 0xFF at the start, not 0xFF at offset 1024", "\x7F" + std::string(2047, '\xFE'), false},
      {"two bits off 0xFF at the start",
       "\x3F" + std::string(1023, '\xFE') + "\xFF" + std::string(1023, '\xFE'), false},
      // UTF-16's big-endian mark is 0xFE 0xFF: a letter beyond Latin-1 at
      // offset 1024 (U+FF21, a fullwidth A) puts 0xFF there.
      {"UTF-16 big-endian text of 2048 bytes with 0xFF at offset 1024",
       std::string("\xFE\xFF\0x", 4) + std::string(1020, '\0') + "\xFF\x21" + std::string(1022, '\0'), false},
      {"one byte short", std::string(2047, '\xFF'), false},
      {"one byte long", std::string(2049, '\xFF'), false},
      {"a UTF-16 data file of 2048 bytes", image_of(std::string("\xFF\xFE[\0", 4)), false},
      {"an image whose bytes spell a [Main] line", image_of("\xFF\n[Main]\n"), true},
      {"text of 2048 bytes", "[" + std::string(2047, 'x'), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(looks_like_image(c.text), c.image);
  }
}

}  // namespace
}  // namespace bitloom
