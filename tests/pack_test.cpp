#include "image/pack.h"

#include <gtest/gtest.h>

#include <string>

namespace bitloom {
namespace {

// A stretch of a bank image that holds one byte throughout.
struct ByteRun {
  std::size_t from;
  std::size_t to;  // one past the last offset
  std::uint8_t byte;
};

struct PackCase {
  const char* what;
  BankBytes digits;
  std::size_t bank_len;
  std::vector<ByteRun> expected;  // covering the whole image, in order
};

// Digit1 full of 0x7F items, the other digits empty, so the mask is 0xFE:
// bits 0 to 6 of item i (offsets 8i + 1 to 8i + 7) are 1, giving 0xFF, and
// bit 7 (offset 8i + 8) is 0, giving 0xFE. The last stored slice, offset
// 8 * bank_len - 1, is bit 6 of the last item: 0xFF. Its bit 7 would be the
// offset past the end.
std::vector<ByteRun> full_digit_of_0x7f(std::size_t bank_len) {
  std::vector<ByteRun> runs{{0, 8, 0xFF}};
  for (std::size_t i = 0; i + 1 < bank_len; ++i) {
    runs.push_back({8 * i + 8, 8 * i + 9, 0xFE});
    runs.push_back({8 * i + 9, 8 * i + 16, 0xFF});
  }
  return runs;
}

// Every expectation is worked out by hand from the layout: the lead byte
// 0xFF, then bit k of item i at offset 1 + 8i + k, lane d for Digit(d+1),
// empty lanes 1 throughout, the last slice dropped.
TEST(PackBank, LaysEveryBitWhereTheLayoutSays) {
  const std::vector<std::uint8_t> zero{0};
  const PackCase cases[] = {
      // mask 0xFE; item 0 bit 0 at offset 1, item 1 bit 7 at offset 16.
      {"Digit1 = (0x01, 0x80,), two banks",
       {{{0x01, 0x80}}},
       128,
       {{0, 2, 0xFF}, {2, 16, 0xFE}, {16, 17, 0xFF}, {17, 1024, 0xFE}}},
      // mask 0xFA; 0xA5 = 1010 0101 sets lane 2 (0x04) at offsets 1, 3, 6, 8.
      {"Digit1 = (0xFF, 0xFF,), Digit3 = (0xA5,), one bank",
       {{{0xFF, 0xFF}, {}, {0xA5}}},
       256,
       {{0, 2, 0xFF},
        {2, 3, 0xFB},
        {3, 4, 0xFF},
        {4, 6, 0xFB},
        {6, 7, 0xFF},
        {7, 8, 0xFB},
        {8, 9, 0xFF},
        {9, 17, 0xFB},
        {17, 2048, 0xFA}}},
      // Digit8 = (0x02,), the rest (0,): bit 1 of item 0 in lane 7 only.
      {"Digit8 is data bit 7",
       {{zero, zero, zero, zero, zero, zero, zero, {0x02}}},
       256,
       {{0, 1, 0xFF}, {1, 2, 0x00}, {2, 3, 0x80}, {3, 2048, 0x00}}},
      {"no data at all", {}, 128, {{0, 1024, 0xFF}}},
      {"no data at all, one bank", {}, 256, {{0, 2048, 0xFF}}},
      // Digit2 holds 300 zeros, the rest are empty: mask 0xFD, and lane 1
      // is 0 throughout, however many items lie beyond bank_len.
      {"items beyond bank_len",
       {{{}, std::vector<std::uint8_t>(300, 0x00)}},
       256,
       {{0, 1, 0xFF}, {1, 2048, 0xFD}}},
      // 0x1FF and -1 reach the packer as their low byte, 0xFF.
      {"a lane of ones", {{{0xFF}}}, 128, {{0, 9, 0xFF}, {9, 1024, 0xFE}}},
      {"a full digit of 0x7F, two banks",
       {{std::vector<std::uint8_t>(128, 0x7F)}},
       128,
       full_digit_of_0x7f(128)},
      {"a full digit of 0x7F, one bank",
       {{std::vector<std::uint8_t>(256, 0x7F)}},
       256,
       full_digit_of_0x7f(256)},
  };
  for (const PackCase& row : cases) {
    SCOPED_TRACE(row.what);
    const std::vector<std::uint8_t> image = pack_bank(row.digits, row.bank_len);
    ASSERT_EQ(image.size(), row.expected.back().to);
    std::size_t next = 0;
    for (const ByteRun& run : row.expected) {
      ASSERT_EQ(run.from, next) << "the expected runs must cover the image";
      for (std::size_t a = run.from; a < run.to; ++a) ASSERT_EQ(image[a], run.byte) << "offset " << a;
      next = run.to;
    }
  }
}

// Digit1 has 128 items of 0x80, the others (0,): no lane is masked. Bit 7 of
// item i sits at offset 8 + 8i; offset 1023 is bit 6 of item 127, and bit 7
// of item 127 would be offset 1024, past the end.
TEST(PackBank, DropsTheLastSlice) {
  BankBytes digits;
  digits[0].assign(128, 0x80);
  for (std::size_t d = 1; d < 8; ++d) digits[d] = {0};
  const std::vector<std::uint8_t> image = pack_bank(digits, 128);
  ASSERT_EQ(image.size(), 1024u);
  EXPECT_EQ(image[0], 0xFF);
  for (std::size_t a = 1; a < 1024; ++a) {
    ASSERT_EQ(image[a], a % 8 == 0 ? 0x01 : 0x00) << "offset " << a;
  }
}

TEST(RomImage, PutsTwoBanksAtZeroAnd1024) {
  const std::vector<std::uint8_t> rom =
      rom_image({std::vector<std::uint8_t>(1024, 0x11), std::vector<std::uint8_t>(1024, 0x22)}, 128);
  ASSERT_EQ(rom.size(), 2048u);
  EXPECT_EQ(rom[0], 0x11);
  EXPECT_EQ(rom[1023], 0x11);
  EXPECT_EQ(rom[1024], 0x22);
  EXPECT_EQ(rom[2047], 0x22);
}

TEST(RomImage, OneBankFillsTheRom) {
  std::vector<std::uint8_t> bank(2048);
  for (std::size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(rom_image({bank}, 256), bank);
}

}  // namespace
}  // namespace bitloom
