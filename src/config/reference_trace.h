// Tracing an item written in another key back along the references
// (%(name)s) that bring it into a digit's value, as notes after the error,
// the way a compiler follows a macro's expansion.
#pragma once

#include <cstddef>
#include <string>

#include "config/diagnostics.h"
#include "config/digit_list.h"
#include "config/ini_reader.h"

namespace bitloom {

/// Reports `error`, found in the value of `entry` (whose key stands at
/// `column`) but written in the key `error.from`, at the reference that
/// brings it in, with a note at each reference on the way and one where the
/// item is written. `label` begins the message.
void report_through_references(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                               const ValueFault& error, std::size_t column, const std::string& label,
                               Diagnostics* diagnostics);

}  // namespace bitloom
