// Writing bank data out as an LPC data file.
#pragma once

#include <string>
#include <string_view>

#include <map>

#include "core/rom_layout.h"

namespace bitloom {

/// An LPC data file that packs to the same banks: a remark line naming
/// `source` (control bytes escaped, so the name stays on that line), [Main] with `pack`, then one section per
/// bank with Digit1 to Digit8. Values are parenthesised hex items, sixteen to a line, each list ending in a
/// comma; an empty digit is written "()".
std::string lpc_data_text(const std::map<std::string, BankBytes>& bank_data, const PackMode& mode,
                          std::string_view source);

}  // namespace bitloom
