// Telling an LPC data file from other content by its text alone.
#pragma once

#include <string_view>

namespace bitloom {

/// True when `text` has a line that is "[Main]", blanks around it aside:
/// every LPC data file bitloom packs has one, and no ROM image is likely to.
bool holds_main_line(std::string_view text);

}  // namespace bitloom
