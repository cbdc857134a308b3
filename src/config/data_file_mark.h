// Telling files apart by their text alone: an LPC data file, and one that
// bitloom-unpack wrote.
#pragma once

#include <string_view>

namespace bitloom {

/// True when `text` has a line that is "[Main]", blanks around it aside:
/// every LPC data file bitloom packs has one, and no ROM image is likely to.
bool holds_main_line(std::string_view text);

/// True when the first line of `text` begins "# Unpacked from " and holds
/// " by bitloom-unpack", as the remark bitloom-unpack writes first does.
bool written_by_unpack(std::string_view text);

}  // namespace bitloom
