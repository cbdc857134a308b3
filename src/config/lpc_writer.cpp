#include "config/lpc_writer.h"

#include <cstdio>

#include "text_util.h"

namespace bitloom {

std::string lpc_data_text(const std::map<std::string, BankBytes>& bank_data, const PackMode& mode,
                          std::string_view source) {
  const bool both = mode.banks.size() == 2;
  std::string pack;
  for (const std::string& bank : mode.banks) {
    if (!pack.empty()) pack += ' ';
    pack += to_lower(bank);
  }

  std::string text = "# Unpacked from " + std::string(source) +
                     " by bitloom-unpack: " + (both ? "two banks" : "one bank") + ", " +
                     std::to_string(mode.bank_len) + " bytes per digit.\n[Main]\npack = " + pack + "\n";
  for (const auto& [bank, digits] : bank_data) {
    text += "\n[" + bank + "]\n";
    for (std::size_t d = 0; d < digits.size(); ++d) {
      const std::vector<std::uint8_t>& bytes = digits[d];
      text += "Digit" + std::to_string(d + 1) + " = (";
      if (bytes.empty()) {
        text += ")\n";
        continue;
      }
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        char item[8];
        std::snprintf(item, sizeof item, "0x%02X,", bytes[i]);
        text += i % 16 == 0 ? "\n    " : " ";
        text += item;
      }
      text += "\n    )\n";
    }
  }
  return text;
}

}  // namespace bitloom
