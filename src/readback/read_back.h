// What a chip's read-back stands for, decided in one place for every
// program that reads one: a binary of 2048 bytes, or of 4096 as a 2732's
// read; Intel HEX or S-records laid out by address, at whatever base the
// programmer saved them. The file itself is read at the edge, by the
// program; this takes its whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "readback/hex_records.h"

namespace bitloom {

/// No read-back of the chip family is longer, even as S-records of one
/// byte a line with CRLF line ends (about 60 KB for 4096 bytes).
inline constexpr std::size_t max_read_back_size = std::size_t{1} << 20;

/// A read-back's bytes, by the chip's address from 0.
struct ReadBack {
  std::vector<std::uint8_t> bytes;  ///< 2048, or 4096 until narrow_wide_read()
  std::vector<std::string> notes;   ///< lines to tell the user: a base address, a gap, a 2732's read
};

/// Why a read-back can't be used.
struct ReadBackError {
  bool in_record = false;  ///< a record's fault, at record.line
  RecordError record;
  /// In words that follow "FILE: error: "; for a record's fault, that the
  /// file can't be read.
  std::string message;
};

/// Reads `text`, the whole of a file that is no LPC data file: records
/// when its first lines are records, else a binary image. `name` is the
/// file's name as messages show it (escaped). Records that all fall in
/// one 2048-byte (or 4096-byte) window starting at a multiple of 0x800 are
/// that window, with a note naming the base address when it isn't 0.
bool read_back(std::string_view text, const std::string& name, ReadBack* read, ReadBackError* err);

/// A 2732's 4096-byte read narrowed to the chip's 2048 bytes when its
/// first half stands for the chip (first_half_stands_for_chip() with
/// `other`, the image it is compared with, or empty), with a note. Else
/// false and `err`, in words that follow "FILE: error: ". A read of 2048
/// bytes is left alone.
bool narrow_wide_read(ReadBack* read, const std::string& name, std::span<const std::uint8_t> other,
                      std::string* err);

}  // namespace bitloom
