// The names the LPC data file gives meaning to, each in one place: the
// sections a run reads, their keys, and the words that name the banks.
// DEFAULT, a name of the INI dialect itself, is `default_section` in
// ini_reader.h.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/rom_layout.h"

namespace bitloom {

/// The section that holds the pack key.
inline constexpr std::string_view main_section = "Main";

/// The key in [Main] that chooses the banks.
inline constexpr std::string_view pack_key = "pack";

/// Digit keys are this stem and the digit's number, 1 to digits_per_bank.
inline constexpr std::string_view digit_key_stem = "Digit";

/// The key of data bit `d` (0-based): "Digit1" for 0.
std::string digit_key(std::size_t d);

/// A section as messages name it: in brackets, with control bytes written
/// as \xNN, so that a header holding them can't split a message or steer
/// the terminal. A name longer than max_quoted is cut as quote() cuts it.
std::string section_label(std::string_view name);

/// A key of a section as errors and warnings name it, as the file writes
/// both: "[Bank0] Digit3". Not the report's "Bank0, Digit2", whose number is
/// the data bit.
std::string key_label(std::string_view section, std::string_view key);

/// A reference to the key `name` as messages show it: "%(stop)s", with
/// control bytes written as \xNN, as in section_label().
std::string reference_label(std::string_view name);

/// The word that names a bank in the pack key: its section name in lower
/// case, "bank0" for Bank0.
std::string pack_word(std::string_view bank);

/// The banks of a pack mode in the report's words: "bank0 and bank1".
std::string bank_words(const PackMode& mode);

}  // namespace bitloom
