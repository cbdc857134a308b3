// Text in UTF-16, told by its first bytes: a data file saved so is refused
// with a hint, and is no ROM image though its mark begins with 0xFF.
#pragma once

#include <string_view>

namespace bitloom {

/// How `text` shows itself to be UTF-16, as Notepad's "Unicode" and
/// PowerShell 5.1's '>' write it: "little-endian, with a byte-order mark"
/// and the like; null for any other text. Without a byte-order mark, ASCII
/// text in UTF-16 has a NUL beside every letter, always on the same side:
/// in the first 64 bytes, at least half the code units have one there and
/// no NUL stands on the other side.
const char* utf16_kind(std::string_view text);

}  // namespace bitloom
