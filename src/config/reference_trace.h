// Where a fault in a digit's value is reported, and the notes that trace an
// item written in another key back along the references (%(name)s) that
// bring it into the value, the way a compiler follows a macro's expansion.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/diagnostics.h"
#include "config/digit_list.h"
#include "config/ini_reader.h"

namespace bitloom {

/// A line and a column of the file, both from 1.
struct FilePlace {
  std::size_t line = 0;
  std::size_t column = 0;
};

/// Where `error`, found while taking the value of `entry` (whose key
/// stands at `column`), stands when the value's own text holds it: at the
/// fault, on whichever of the value's lines; anywhere else, at the key.
/// The one rule for both kinds of value fault: a substitution fault's
/// report line takes its line, and value_fault_place starts from it.
FilePlace own_fault_place(std::string_view text, const ConfigEntry& entry, const ValueFault& error,
                          std::size_t column);

/// Where `error`, found in the value of `entry` (whose key stands at
/// `column`), is reported: at the fault when the value's own text holds it,
/// on whichever of its lines; at the reference that brings it in when it is
/// written in another key; at the key when no one place holds it (an item
/// made of more than one key's text). The report line and the diagnostic
/// both name this place.
FilePlace value_fault_place(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                            const ValueFault& error, std::size_t column);

/// Reports `error` at value_fault_place; an item written in another key
/// gets a note at each reference on the way and one where the item is
/// written. `label` begins the message.
void report_value_fault(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                        const ValueFault& error, std::size_t column, const std::string& label,
                        Diagnostics* diagnostics);

}  // namespace bitloom
