// What a 2048-byte file read from a chip holds: an erased chip, a read of
// 0x00 throughout, a bitloom image, or none. One judgement for
// bitloom-cmp's summary and for bitloom-unpack, so that the two never
// disagree about a file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/rom_layout.h"

namespace bitloom {

enum class ChipContents {
  blank,      ///< every byte 0xFF: erased, ready to program
  zeros,      ///< every byte 0x00: no chip, the wrong part, or a contact
  not_image,  ///< a bank's lead byte is not 0xFF, nor one bit from it
  image,
};

struct ContentsJudgement {
  ChipContents contents = ChipContents::image;
  /// What it is, in words that follow the file's name and ": "; for an
  /// image, empty.
  std::string why;
};

/// What `rom` holds, its banks read in `mode`. A lead byte one bit from
/// 0xFF is a bad bit of the chip, and still an image's.
ContentsJudgement judge_contents(std::span<const std::uint8_t> rom, const PackMode& mode);

}  // namespace bitloom
