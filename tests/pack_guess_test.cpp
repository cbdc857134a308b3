#include "image/pack_guess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bitloom {
namespace {

// The notice names the byte that decided the guess: offset 0 when it isn't
// a bank's lead (nor one bit from it), else offset 1024. Offset 0 one bit
// off a lead, as a bad bit of the chip reads, decides nothing: bitloom
// writes 0xFF there in every mode.
TEST(GuessPackMode, LooksAtBothHalvesAndNamesTheDecidingByte) {
  struct Case {
    std::uint8_t first, second;  // offsets 0 and 1024
    std::size_t banks;
    const char* why;
  };
  const Case cases[] = {
      {0xFF, 0x00, 1, "one bank assumed: offset 1024 holds 0x00, not 0xFF"},
      {0xFF, 0xFF, 2, "two banks assumed: both halves begin with 0xFF"},
      {0x7F, 0xFF, 2, "two banks assumed: offset 1024 holds 0xFF, and offset 0 holds 0x7F, one bit from it"},
      {0xFE, 0xFF, 2, "two banks assumed: offset 1024 holds 0xFF, and offset 0 holds 0xFE, one bit from it"},
      // Both lead bytes read the same bit 0: a data line stuck at 0 reads
      // every bank's lead so, and a one-bank image has an item's slice at
      // offset 1024, which seldom matches offset 0 by chance.
      {0xFE, 0xFE, 2,
       "two banks assumed: offsets 0 and 1024 both hold 0xFE, one bit from 0xFF, as data line D0 (pin 9) "
       "stuck at 0 reads them"},
      {0xF7, 0xF7, 2,
       "two banks assumed: offsets 0 and 1024 both hold 0xF7, one bit from 0xFF, as data line D3 (pin 13) "
       "stuck at 0 reads them"},
      {0xF7, 0xFE, 1, "one bank assumed: offset 1024 holds 0xFE, not 0xFF"},
      {0xEF, 0x00, 1, "one bank assumed: offset 1024 holds 0x00, not 0xFF"},
      {0x3F, 0xFF, 1, "one bank assumed: offset 0 holds 0x3F, not 0xFF"},
      {0x00, 0x3C, 1, "one bank assumed: offset 0 holds 0x00, not 0xFF"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.why);
    std::vector<std::uint8_t> rom(2048, 0x00);
    rom[0] = row.first;
    rom[1024] = row.second;
    std::string why;
    EXPECT_EQ(guess_pack_mode(rom, &why).banks.size(), row.banks);
    EXPECT_EQ(why, row.why);
  }
}

}  // namespace
}  // namespace bitloom
