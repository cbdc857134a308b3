// %(name)s and %% substitution in the values that a run takes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "config/ini_reader.h"

namespace bitloom {

/// How much text references may add to one taken value, so that a file of
/// nested references can't run for ever or exhaust memory.
inline constexpr std::size_t substitution_limit = std::size_t{64} << 20;

/// Receives an expanded value piece by piece, in order.
using TextSink = std::function<void(std::string_view)>;

/// Expands the value of `entry` as seen from `section`: "%%" stands for "%",
/// "%(name)s" for the expanded value of key `name` in `section` or DEFAULT.
/// The text goes to `sink` as it is made, so a long value is never copied
/// whole. On failure `err` names the reason: a stray '%', a missing key, a
/// loop, or an expansion beyond `substitution_limit`.
bool substitute(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                const TextSink& sink, std::string* err);

}  // namespace bitloom
