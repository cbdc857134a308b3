// Marks that tell text files apart by their first bytes: text in UTF-16,
// and a data file that bitloom-unpack wrote.
#pragma once

#include <string_view>

namespace bitloom {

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

}  // namespace bitloom
