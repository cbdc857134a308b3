#include "image/checksums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bitloom {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Expected values are the published CRC-32 check values and sums worked by
// hand: "123456789" adds up to 0x31 + ... + 0x39 = 477 = 0x1DD.
TEST(Checksums, MatchPublishedAndHandWorkedValues) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  const Case cases[] = {
      {{}, "sum8 0x00, sum16 0x0000, sum32 0x00000000, CRC-32 0x00000000"},
      {bytes_of("123456789"), "sum8 0xDD, sum16 0x01DD, sum32 0x000001DD, CRC-32 0xCBF43926"},
      {bytes_of("The quick brown fox jumps over the lazy dog"),
       "sum8 0xD9, sum16 0x0FD9, sum32 0x00000FD9, CRC-32 0x414FA339"},
      // 2048 * 0xFF = 0x7F800: sum8 and sum16 wrap, sum32 doesn't.
      {std::vector<std::uint8_t>(2048, 0xFF), "sum8 0x00, sum16 0xF800, sum32 0x0007F800, CRC-32 0x3F55D17F"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(checksum_text(checksums_of(row.bytes)), row.text);
  }
  EXPECT_EQ(crc32_of(bytes_of("123456789")), 0xCBF43926u);
}

// sum32 keeps what sum16 drops: 258 bytes of 0xFF add up to 65790, 0x100FE.
TEST(Checksums, WrapEachAtItsOwnWidth) {
  const Checksums sums = checksums_of(std::vector<std::uint8_t>(258, 0xFF));
  EXPECT_EQ(sums.sum8, 0xFEu);
  EXPECT_EQ(sums.sum16, 0x00FEu);
  EXPECT_EQ(sums.sum32, 0x000100FEu);
}

}  // namespace
}  // namespace bitloom
