// The marks of a data file that bitloom-unpack wrote: its first line, and
// the text mark that says whether its other lines are still as written.
#pragma once

#include <string>
#include <string_view>

namespace bitloom {

/// True when the first line of `text` begins "# Unpacked from " and holds
/// " by bitloom-unpack", as the remark bitloom-unpack writes first does.
bool written_by_unpack(std::string_view text);

/// `text`, a data file bitloom-unpack made, with its text mark as the third
/// line: "# Text mark 1a2b3c4d: ...", the CRC-32 of all its other lines,
/// in lower-case hex without 0x, so that it isn't read as the image's
/// CRC-32 on the line before.
std::string with_unpack_mark(std::string text);

/// What the third line of `text` says of the rest.
enum class UnpackMark {
  holds,    ///< it is the text mark of every other line, as written
  differs,  ///< it is a text mark, but not of the text as it stands
  missing,  ///< it is no text mark at all
};

/// Whether `text` is still as bitloom-unpack wrote it: any change to any
/// byte (an edit, a line added, CRLF line ends) makes the mark differ.
UnpackMark unpack_mark(std::string_view text);

}  // namespace bitloom
