// Intel HEX and Motorola S-record: the text forms programmer software saves
// a chip's read-back in. Telling them by their text, and reading their
// records into the bytes of an image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

enum class RecordFormat { none, intel_hex, s_record };

/// The record format `text` is written in, told by its first line that
/// isn't blank: ':' and hex digits only is Intel HEX; 'S', a digit and hex
/// digits only is an S-record. A first line that begins so but holds
/// another character counts too when at least half of the first 16 lines
/// that aren't blank are records of that format. Any other text, an LPC
/// data file or a binary image, is `none`. A fault in a record is the
/// reader's to report, with its line.
RecordFormat hex_record_kind(std::string_view text);

/// "Intel HEX" or "Motorola S-record"; "" for none.
const char* record_format_name(RecordFormat format);

/// Records may write addresses up to this one; past it no read-back of the
/// chip family is, and an image so large isn't built.
inline constexpr std::size_t max_record_address = 0xFFFF;

/// The bytes that records hold, laid out by address.
struct RecordImage {
  /// From address 0 to the highest one a record writes, and at least to the
  /// end of a ROM image: a gap, where no record writes, reads as 0xFF, what
  /// an erased chip holds, as programmer software fills it.
  std::vector<std::uint8_t> bytes;
  std::size_t written = 0;  ///< addresses that a record writes
  /// The first address no record writes, or bytes.size() when there is none.
  std::size_t first_gap = 0;
};

/// Why a record file can't be read: where, and what to do.
struct RecordError {
  std::size_t line = 0;  ///< from 1
  std::size_t column = 0;
  std::string message;
};

/// Reads every record of `text`, written in `format`, into `image`. Each
/// record's length and checksum are checked; so are the end-of-file record
/// Intel HEX always has, the record count an S-record file may have, and
/// that no address is written twice. Returns false at the first fault.
bool read_hex_records(std::string_view text, RecordFormat format, RecordImage* image, RecordError* err);

}  // namespace bitloom
