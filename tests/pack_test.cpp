#include "image/pack.h"

#include <gtest/gtest.h>

#include <string>

namespace bitloom {
namespace {

DigitList list_of(std::initializer_list<std::uint8_t> bytes) {
  DigitList list;
  list.bytes = bytes;
  list.count = list.bytes.size();
  return list;
}

// Bank0 Digit1 = (0x01, 0x80,), the rest empty, two-bank length. mask_byte
// is 0xFE; item 0 bit 0 lands at offset 1, item 1 bit 7 at offset 1 + 15 = 16.
TEST(PackBank, PlacesEachBitOfDigitOneInLaneZero) {
  BankDigits digits;
  digits[0] = list_of({0x01, 0x80});
  const std::vector<std::uint8_t> image = pack_bank(digits, 128);
  ASSERT_EQ(image.size(), 1024u);
  EXPECT_EQ(image[0], 0xFF);
  EXPECT_EQ(image[1], 0xFF);
  for (std::size_t a = 2; a <= 15; ++a) EXPECT_EQ(image[a], 0xFE) << a;
  EXPECT_EQ(image[16], 0xFF);
  for (std::size_t a = 17; a < 1024; ++a) ASSERT_EQ(image[a], 0xFE) << a;
}

// Digit1 = (0xFF, 0xFF,), Digit3 = (0xA5,), one bank. mask_byte is 0xFA.
// 0xA5 = 1010 0101: bits 0, 2, 5, 7 set, so lane 2 (0x04) is set at
// offsets 1, 3, 6, 8.
TEST(PackBank, CombinesLanes) {
  BankDigits digits;
  digits[0] = list_of({0xFF, 0xFF});
  digits[2] = list_of({0xA5});
  const std::vector<std::uint8_t> image = pack_bank(digits, 256);
  ASSERT_EQ(image.size(), 2048u);
  const std::uint8_t head[] = {0xFF, 0xFF, 0xFB, 0xFF, 0xFB, 0xFB, 0xFF, 0xFB, 0xFF};
  for (std::size_t a = 0; a < 9; ++a) EXPECT_EQ(image[a], head[a]) << a;
  for (std::size_t a = 9; a <= 16; ++a) EXPECT_EQ(image[a], 0xFB) << a;
  for (std::size_t a = 17; a < 2048; ++a) ASSERT_EQ(image[a], 0xFA) << a;
}

// Digit1 has 128 items of 0x80, the others (0,): no lane is masked. Bit 7 of
// item 0 sits at offset 8; offset 1023 is bit 6 of item 127, and bit 7 of
// item 127 would be offset 1024, past the end.
TEST(PackBank, DropsTheLastSlice) {
  BankDigits digits;
  digits[0].bytes.assign(128, 0x80);
  digits[0].count = 128;
  for (std::size_t d = 1; d < 8; ++d) digits[d] = list_of({0});
  const std::vector<std::uint8_t> image = pack_bank(digits, 128);
  ASSERT_EQ(image.size(), 1024u);
  EXPECT_EQ(image[0], 0xFF);
  for (std::size_t a = 1; a < 8; ++a) EXPECT_EQ(image[a], 0x00) << a;
  EXPECT_EQ(image[8], 0x01);
  EXPECT_EQ(image[16], 0x01);  // bit 7 of item 1
  EXPECT_EQ(image[1016], 0x01);  // bit 7 of item 126
  EXPECT_EQ(image[1023], 0x00);
}

// Lane d is bit d: Digit8 = (0x02,) sets bit 7 only at offset 2.
TEST(PackBank, UsesBitDForDigitDPlusOne) {
  BankDigits digits;
  for (std::size_t d = 0; d < 7; ++d) digits[d] = list_of({0});
  digits[7] = list_of({0x02});
  const std::vector<std::uint8_t> image = pack_bank(digits, 256);
  EXPECT_EQ(image[1], 0x00);
  EXPECT_EQ(image[2], 0x80);
  EXPECT_EQ(image[3], 0x00);
}

TEST(PackBank, EmptyBankIsAllOnes) {
  const std::vector<std::uint8_t> image = pack_bank(BankDigits{}, 128);
  ASSERT_EQ(image.size(), 1024u);
  for (std::uint8_t b : image) ASSERT_EQ(b, 0xFF);
}

// A list counted longer than it is stored (items beyond bank_len) packs only
// what is stored and is not masked.
TEST(PackBank, IgnoresItemsBeyondBankLen) {
  BankDigits digits;
  digits[1].bytes.assign(256, 0x00);
  digits[1].count = 300;
  const std::vector<std::uint8_t> image = pack_bank(digits, 256);
  EXPECT_EQ(image[1], 0xFD);
  EXPECT_EQ(image[2047], 0xFD);
}

}  // namespace
}  // namespace bitloom
