// %(name)s and %% substitution in the values that a run takes.
#pragma once

#include <cstddef>
#include <string>

#include "config/ini_reader.h"

namespace bitloom {

/// How much text references may add to one taken value, so that a file of
/// nested references can't exhaust memory.
inline constexpr std::size_t substitution_limit = std::size_t{64} << 20;

/// Expands the value of `entry` as seen from `section`: "%%" stands for "%",
/// "%(name)s" for the expanded value of key `name` in `section` or DEFAULT.
/// On failure `err` names the reason: a stray '%', a missing key, a loop, or
/// an expansion beyond `substitution_limit`.
bool substitute(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                std::string* out, std::string* err);

}  // namespace bitloom
