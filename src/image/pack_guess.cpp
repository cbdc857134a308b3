#include "image/pack_guess.h"

#include <bit>

#include "core/hex_text.h"
#include "image/verdict.h"

namespace bitloom {

PackMode guess_pack_mode(std::span<const std::uint8_t> rom, std::string* why) {
  const PackMode two = pack_mode_of(true, true);
  const std::size_t second = second_bank_offset;
  if (rom[0] == bank_lead && rom[second] == bank_lead) {
    *why = "two banks assumed: both halves begin with " + hex_byte(bank_lead);
    return two;
  }
  // bitloom writes 0xFF at offset 0 in every mode, so a bit off there is the
  // chip's fault, and says nothing of the mode: offset 1024 decides.
  const bool first_is_lead = rom[0] == bank_lead || one_bit_from_lead(rom[0]);
  if (first_is_lead && rom[second] == bank_lead) {
    *why = "two banks assumed: offset " + std::to_string(second) + " holds " + hex_byte(bank_lead) +
           ", and offset 0 holds " + hex_byte(rom[0]) + ", one bit from it";
    return two;
  }
  // Both lead bytes one bit off, the same bit: a stuck data line reads
  // every bank's lead so.
  if (rom[0] == rom[second] && one_bit_from_lead(rom[0])) {
    const auto line = static_cast<unsigned>(std::countr_zero(static_cast<unsigned>(rom[0] ^ bank_lead)));
    *why = "two banks assumed: offsets 0 and " + std::to_string(second) + " both hold " + hex_byte(rom[0]) +
           ", one bit from " + hex_byte(bank_lead) + ", as data line " + data_line_name(line) +
           " stuck at 0 reads them";
    return two;
  }
  const std::size_t decider = first_is_lead ? second : 0;
  *why = "one bank assumed: offset " + std::to_string(decider) + " holds " + hex_byte(rom[decider]) +
         ", not " + hex_byte(bank_lead);
  return pack_mode_of(true, false);
}

std::string pack_guess_note(const std::string& why) { return why + " (choose with -p)"; }

}  // namespace bitloom
