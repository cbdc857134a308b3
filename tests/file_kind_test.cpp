#include "readback/file_kind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/ini_reader.h"  // max_config_size

namespace bitloom {
namespace {

const char* kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::lpc_data:
      return "lpc_data";
    case FileKind::rom_image:
      return "rom_image";
    case FileKind::records:
      return "records";
    case FileKind::other:
      break;
  }
  return "other";
}

// Bank0 DigitN = 0, v for v = 94, 163, 100, 247, 66, 56, 126, 0 packs into
// an image whose bytes 9 to 16 are "\n[Main]\n": offset 0 is the lead 0xFF,
// each digit's first item is 0 and its second sets bit N-1 of bytes 9..16.
std::string image_spelling_main() {
  std::string image(2048, '\0');
  image[0] = '\xFF';
  const std::string spelled = "\n[Main]\n";
  std::copy(spelled.begin(), spelled.end(), image.begin() + 9);
  return image;
}

// A file is an LPC data file when the reader would take one of its lines
// for a header naming Main, whatever the case and the blanks inside the
// brackets; an image never is; neither is a line that only holds [Main].
TEST(FileKind, DataFilesImagesAndTheRest) {
  struct Case {
    const char* what;
    std::string text;
    FileKind kind;
  };
  const std::string image_of_fe = "\xFF" + std::string(2047, '\xFE');
  const Case cases[] = {
      // Data files.
      {"[Main] alone", "[Main]", FileKind::lpc_data},
      {"[Main] among remarks and keys", "# clock\n[Main]\npack = bank0\n", FileKind::lpc_data},
      {"blanks around it", " \t[Main]\t \n", FileKind::lpc_data},
      {"CRLF line ends", "x\r\n[Main]\r\n", FileKind::lpc_data},
      {"lone CR line ends", "x\r[Main]\ry", FileKind::lpc_data},
      {"a remark after it", "[Main] ; chip of the clock\npack = bank0\n[Bank0]\nDigit1 = (1, 2, 3)\n",
       FileKind::lpc_data},
      {"a hash remark right after it", "[Main]# x\n", FileKind::lpc_data},
      {"any text after it", "[Main]x\n", FileKind::lpc_data},
      {"a UTF-8 byte-order mark before it", "\xEF\xBB\xBF[Main]\npack = bank0\n", FileKind::lpc_data},
      {"in lower case", "[main]\npack = bank0\n", FileKind::lpc_data},
      {"blanks inside the brackets", "[ Main ]\npack = bank0\n", FileKind::lpc_data},
      {"after a section, at the indentation of its key", "[Bank0]\nDigit1 = 1\n[Main]\n", FileKind::lpc_data},
      {"indented, after a key before any section (no value opens there)", "x = 1\n  [Main]\n",
       FileKind::lpc_data},
      {"indented after a header, where no value is open", "[DEFAULT]\n  [Main]\n", FileKind::lpc_data},
      {"after a line that is neither header nor key", "[Bank0]\nx = 1\nstray\n  [Main]\n",
       FileKind::lpc_data},
      {"UTF-16, little-endian with its mark", std::string("\xFF\xFE[\0M\0a\0i\0n\0]\0\r\0\n\0", 18),
       FileKind::lpc_data},
      {"UTF-16, big-endian without a mark", std::string("\0[\0M\0a\0i\0n\0]\0\n", 14), FileKind::lpc_data},
      {"UTF-16, big-endian, in lower case", std::string("\xFE\xFF\0[\0m\0a\0i\0n\0]\0\n", 16),
       FileKind::lpc_data},
      {"UTF-16 behind a first line of Chinese",
       std::string(40, '\x4E') + std::string("\n\0[\0M\0a\0i\0n\0]\0\n\0", 16), FileKind::lpc_data},
      {"a 2048-byte UTF-16 file with its mark",
       "\xFF\xFE" + std::string("[\0M\0a\0i\0n\0]\0\n\0", 14) + std::string(2048 - 16, ' '),
       FileKind::lpc_data},
      // Not data files.
      {"empty", "", FileKind::other},
      // A read-back as programmer software saves it: the image, as records.
      {"Intel HEX", ":02000000FFFE01\n:00000001FF\n", FileKind::records},
      {"S-records after a blank line", "\nS1050000FFFEFD\nS9030000FC\n", FileKind::records},
      {"a data file that begins with a record's shape", ":02000000FFFE01\n[Main]\n", FileKind::lpc_data},
      {"a colon before words", ":not a record\n", FileKind::other},
      {"[Main] within a line", "x[Main]\n", FileKind::other},
      {"[Main] as a value", "pack = [Main]\n", FileKind::other},
      {"[Main] broken over two lines", "[Main\n]\n", FileKind::other},
      {"another section's header", "[Mains]\n[Bank0]\n", FileKind::other},
      {"[Main] deeper than a key, inside its value", "[Bank0]\nDigit1 = (1,\n  [Main]\n  2)\n",
       FileKind::other},
      {"[Main] deeper than a key given twice, inside its value", "[Bank0]\nx = 1\nx = 2\n  [Main]\n",
       FileKind::other},
      {"a remark that names it", "# [Main]\n; [Main]\n", FileKind::other},
      {"a byte-order mark that isn't first", "x\n\xEF\xBB\xBF[Main]\n", FileKind::other},
      // Images.
      {"an image", image_of_fe, FileKind::rom_image},
      {"an image whose bytes 9 to 16 are a [Main] line", image_spelling_main(), FileKind::rom_image},
      {"an image of all 0xFF", std::string(2048, '\xFF'), FileKind::rom_image},
      {"a [Main] line in an image one byte short", image_spelling_main().substr(0, 2047), FileKind::lpc_data},
      {"2048 bytes not beginning with 0xFF", std::string(2048, '\xFE'), FileKind::other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STREQ(kind_name(file_kind(c.text)), kind_name(c.kind));
  }
}

// A source of a file's bytes that counts what is asked of it.
struct CountedSource {
  std::string text;
  std::size_t offset = 0;
  std::size_t reads = 0;
  std::size_t largest_ask = 0;
  ReadBytes reader() {
    return [this](char* into, std::size_t room, std::size_t* got) {
      ++reads;
      largest_ask = std::max(largest_ask, room);
      *got = std::min(room, text.size() - offset);
      std::copy_n(text.data() + offset, *got, into);
      offset += *got;
      return true;
    };
  }
};

// A file's size, when the system tells it, rules a large file out unread;
// any other is read in chunks up to its first Main header, whatever the
// length of its lines.
TEST(FileKind, ReadsInChunksUpToTheFirstMainHeader) {
  {
    SCOPED_TRACE("larger than the data-file limit: not read");
    CountedSource source{"[Main]\n"};
    EXPECT_EQ(file_kind(max_config_size + 1, source.reader()), FileKind::other);
    EXPECT_EQ(source.reads, 0u);
  }
  {
    SCOPED_TRACE("stops at the first Main header");
    CountedSource source{"[Main]\n" + std::string(1 << 20, 'x')};
    EXPECT_EQ(file_kind(std::nullopt, source.reader()), FileKind::lpc_data);
    EXPECT_LE(source.offset, file_kind_chunk);
    EXPECT_LE(source.largest_ask, file_kind_chunk);
  }
  {
    SCOPED_TRACE("a header split between two chunks");
    CountedSource source{std::string(file_kind_chunk - 3, '\n') + "[Main]\n"};
    EXPECT_EQ(file_kind(std::nullopt, source.reader()), FileKind::lpc_data);
  }
  {
    SCOPED_TRACE("after a line three chunks long");
    CountedSource source{std::string(3 * file_kind_chunk, 'x') + "\n[Main]\n"};
    EXPECT_EQ(file_kind(std::nullopt, source.reader()), FileKind::lpc_data);
    EXPECT_LE(source.largest_ask, file_kind_chunk);
  }
  {
    SCOPED_TRACE("[Main] in the middle of a line three chunks long is no header");
    CountedSource source{std::string(file_kind_chunk + 5, 'x') + "[Main]" +
                         std::string(2 * file_kind_chunk, 'x')};
    EXPECT_EQ(file_kind(std::nullopt, source.reader()), FileKind::other);
  }
  {
    SCOPED_TRACE("a value's lines go on across chunks");
    CountedSource source{"[Bank0]\nDigit1 = (1,\n" + std::string(2 * file_kind_chunk, ' ') +
                         "2,\n  [Main]\n"};
    EXPECT_EQ(file_kind(std::nullopt, source.reader()), FileKind::other);
  }
}

}  // namespace
}  // namespace bitloom
