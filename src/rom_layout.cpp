#include "rom_layout.h"

namespace bitloom {

std::optional<PackMode> pack_mode_for(std::string_view value) {
  const bool bank0 = value.find("bank0") != std::string_view::npos;
  const bool bank1 = value.find("bank1") != std::string_view::npos;
  // Two banks share the ROM, so each digit gets half the room of one bank.
  constexpr std::size_t one_bank_len = image_size / bits_per_item;
  if (bank0 && bank1) return PackMode{{"Bank0", "Bank1"}, one_bank_len / 2};
  if (bank0) return PackMode{{"Bank0"}, one_bank_len};
  if (bank1) return PackMode{{"Bank1"}, one_bank_len};
  return std::nullopt;
}

}  // namespace bitloom
