/*
 * Tells a blank chip, an all-zero read and a foreign file from an image, looking at the whole
 * content first and then only at each bank's lead byte.
 */
#include "image/chip_contents.h"

#include <algorithm>

#include "core/hex_text.h"

namespace bitloom {

ContentsJudgement judge_contents(std::span<const std::uint8_t> rom, const PackMode& mode) {
  const auto all = [&](std::uint8_t value) {
    return std::all_of(rom.begin(), rom.end(), [&](std::uint8_t byte) { return byte == value; });
  };
  // This must come before the lead bytes are tried, because those of a blank chip are 0xFF too and
  // would pass as an image's.
  if (all(erased_byte)) {
    return {ChipContents::blank, "blank: every byte is 0xFF, as an erased chip reads; ready to program"};
  }
  if (all(0x00)) {
    return {
        ChipContents::zeros,
        "reads 0x00 throughout, as no bitloom image does: no chip in the socket, the wrong part chosen in "
        "the programmer, or a bad contact"};
  }
  for (std::size_t b = 0; b < mode.banks.size(); ++b) {
    const std::size_t offset = bank_offset(b, mode.bank_len);
    // The rom must reach the offset of each bank in the mode. A lead of 0x7F passes, 0x3F doesn't.
    const std::uint8_t lead = rom[offset];
    if (lead == bank_lead || one_bit_from_lead(lead)) continue;
    return {ChipContents::not_image, mode.banks[b] + " at offset " + std::to_string(offset) +
                                         " begins with " + hex_byte(lead) + ", not " + hex_byte(bank_lead) +
                                         ": no bitloom image has it in this mode"};
  }
  return {};
}

}  // namespace bitloom
