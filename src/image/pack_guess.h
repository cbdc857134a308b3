// The pack mode of an image that nothing else names: guessed from its lead
// bytes, with the reason the user is told.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/rom_layout.h"

namespace bitloom {

/// The mode of an image when -p doesn't say: two banks when offset 1024
/// holds the lead byte and offset 0 does too, or reads one bit from it (a
/// bad bit: a one-bank image has 0xFF there), or when both read the same
/// byte one bit from it (a stuck data line, which `why` names); otherwise
/// one. `why` names the byte that decided.
PackMode guess_pack_mode(std::span<const std::uint8_t> rom, std::string* why);

/// The note a guess prints, in every program that guesses: the reason and
/// the option that makes guessing unneeded.
std::string pack_guess_note(const std::string& why);

}  // namespace bitloom
