// Telling files apart by their text alone: an LPC data file, and one that
// bitloom-unpack wrote.
#pragma once

#include <string_view>

namespace bitloom {

/// True when `text` has a line that is "[Main]", blanks around it aside:
/// every LPC data file bitloom packs has one, and no ROM image is likely to.
/// UTF-16 text counts too, so that such a file is known for what it is.
bool holds_main_line(std::string_view text);

/// True when the first line of `text` begins "# Unpacked from " and holds
/// " by bitloom-unpack", as the remark bitloom-unpack writes first does.
bool written_by_unpack(std::string_view text);

/// How `text` shows itself to be UTF-16, as Notepad's "Unicode" and
/// PowerShell 5.1's '>' write it: "little-endian, with a byte-order mark"
/// and the like; null for any other text. Without a byte-order mark, ASCII
/// text in UTF-16 has a NUL beside every letter, always on the same side:
/// in the first 64 bytes, at least half the code units have one there and
/// no NUL stands on the other side.
const char* utf16_kind(std::string_view text);

/// True when `text` is the size of a ROM image, begins as one does, with
/// 0xFF (or one bit from it, when offset 1024 holds 0xFF: a bad bit of the
/// chip), which no UTF-8 text does, and isn't a data file in UTF-16 (whose
/// marks begin with 0xFF and 0xFE too): an image given where the LPC data
/// file belongs.
bool looks_like_image(std::string_view text);

}  // namespace bitloom
