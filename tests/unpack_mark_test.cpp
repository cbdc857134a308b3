#include "config/unpack_mark.h"

#include <gtest/gtest.h>

#include <string>

namespace bitloom {
namespace {

std::string with_crlf(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// The mark is the CRC-32 of the other lines as they land in the file:
// with "\n", or with "\r\n" where standard output writes that. The values
// are Python's zlib.crc32 of the two lines and the rest, each way.
TEST(UnpackMark, CoversTheLineEndsAsTheyLand) {
  const std::string text =
      "# Unpacked from rom.bin by bitloom-unpack: one bank.\n# sum8 0x02\n[Main]\npack = bank1\n";
  const std::string rest =
      ": bitloom-unpack replaces this file only while its other lines are as it wrote them\n";
  const std::string lf = with_unpack_mark(text);
  const std::string crlf_written = with_crlf(with_unpack_mark(text, "\r\n"));
  EXPECT_EQ(lf, "# Unpacked from rom.bin by bitloom-unpack: one bank.\n# sum8 0x02\n# Text mark 74792005" +
                    rest + "[Main]\npack = bank1\n");
  EXPECT_EQ(crlf_written, with_crlf("# Unpacked from rom.bin by bitloom-unpack: one bank.\n# sum8 0x02\n"
                                    "# Text mark d8c183c0" +
                                    rest + "[Main]\npack = bank1\n"));
  struct Case {
    const char* what;
    std::string file;
    UnpackMark expected;
  };
  const Case cases[] = {
      {"written with LF", lf, UnpackMark::holds},
      {"written with CRLF", crlf_written, UnpackMark::holds},
      {"written with LF, converted to CRLF", with_crlf(lf), UnpackMark::differs},
      {"written with CRLF, converted to LF",
       lf.substr(0, lf.find("# Text mark")) + "# Text mark d8c183c0" + rest + "[Main]\npack = bank1\n",
       UnpackMark::differs},
      {"written with CRLF, the mark line alone with LF",
       with_crlf(text.substr(0, text.find("[Main]"))) + "# Text mark d8c183c0" + rest +
           with_crlf("[Main]\npack = bank1\n"),
       UnpackMark::differs},
      {"a line added", lf + "# my note\n", UnpackMark::differs},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(unpack_mark(row.file), row.expected);
  }
}

}  // namespace
}  // namespace bitloom
