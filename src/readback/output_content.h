// What -o may replace: the rule turned the safe way round. An image, a
// chip's dump, a binary file or an empty one may be replaced; anything that
// reads as text is something a person wrote or kept, and is refused, in any
// encoding and whatever its spelling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bitloom {

/// What a file that -o names holds, judged by its first bytes.
enum class OutputContent {
  empty,     ///< nothing
  image,     ///< begins with 0xFF as a ROM image or a chip's dump does, or one bit from it with 0xFF at 1024
  binary,    ///< holds a byte that text never holds: a NUL or a control character
  lpc_data,  ///< a header the reader takes for [Main], within the data-file limit
  text,      ///< any other text: UTF-8, UTF-16, Windows-1252 or another 8-bit encoding
};

/// How much of a file is looked into: a text file shows itself long before.
inline constexpr std::size_t output_head_size = std::size_t{64} << 10;

/// What a file of `size` bytes holds, from `head`, its first
/// output_head_size bytes (or all of it when it is shorter).
OutputContent output_content(std::string_view head, std::uintmax_t size);

/// True for what a new image may replace.
inline bool may_replace(OutputContent content) {
  return content == OutputContent::empty || content == OutputContent::image ||
         content == OutputContent::binary;
}

}  // namespace bitloom
