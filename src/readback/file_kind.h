// What a file given to bitloom's programs is: an LPC data file, a ROM
// image, a ROM image written as Intel HEX or S-records, or none of these. One test for all of them, so that
// the file bitloom packs is the file that -o refuses to replace, that bitloom-cmp packs and that
// bitloom-unpack names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bitloom {

enum class FileKind {
  lpc_data,   ///< has a header the reader takes for [Main], in any case and spacing
  rom_image,  ///< 2048 bytes, the first 0xFF, and not a data file in UTF-16
  records,    ///< no data file, and its first line an Intel HEX record or an S-record
  other,
};

/// Puts up to `room` bytes of a file, from where the last call stopped,
/// into `into` and sets `got` to the count, 0 at its end; false when the
/// file can't be read.
using ReadBytes = std::function<bool(char* into, std::size_t room, std::size_t* got)>;

/// The most of a file held at once while it is looked into.
inline constexpr std::size_t file_kind_chunk = std::size_t{64} << 10;

/// What the file that `read` gives from its start is; `size` is its size
/// when the system tells it. A file larger than the data-file limit is no
/// LPC data file and isn't read. The file is read in chunks, holding at
/// most file_kind_chunk bytes, up to its first Main header and at most the
/// data-file limit; a file that can't be read to there is taken for what
/// the bytes read show. A line longer than a chunk is taken by its first
/// chunk: no Main header is that long.
FileKind file_kind(std::optional<std::uintmax_t> size, const ReadBytes& read);

/// The same for a file whose whole text is in memory.
FileKind file_kind(std::string_view text);

/// True when `text` is a ROM image: the size of one, beginning as one does
/// with 0xFF, which no UTF-8 text does, and no data file in UTF-16 (whose
/// mark begins with 0xFF too). Bytes further in that happen to spell a
/// [Main] line don't make it a data file.
bool looks_like_image(std::string_view text);

/// Why `text` is refused as an LPC data file for what it is instead: a ROM
/// image, or a ROM image written as records, with the program that takes
/// it; empty for any other text, which the data-file reader then reads.
std::string refusal_as_data_file(std::string_view text);

}  // namespace bitloom
