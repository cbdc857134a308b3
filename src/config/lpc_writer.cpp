#include "config/lpc_writer.h"

#include <cctype>
#include <cstdio>

#include "config/names.h"
#include "core/text_util.h"

namespace bitloom {
namespace {

// The image's name on a remark line. A line break (LF or a lone CR) in a
// file name would end the remark and put the rest of the name on lines of
// its own, as sections and keys; so control bytes are written \xNN. A
// backslash stays as it is, so that a Windows path reads as the user wrote
// it, unless it begins what would read as such an escape ("\x0A" in a
// name): that one is written \x5C.
std::string remark_text(std::string_view name) {
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool escape_like = name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
                             std::isxdigit(static_cast<unsigned char>(name[i + 2])) != 0 &&
                             std::isxdigit(static_cast<unsigned char>(name[i + 3])) != 0;
    text += escape_like ? "\\x5C" : escape_control_bytes(name.substr(i, 1), false);
  }
  return text;
}

}  // namespace

std::string lpc_data_text(const std::map<std::string, BankBytes>& bank_data, const PackMode& mode,
                          std::string_view source) {
  const bool both = mode.banks.size() == 2;
  // The pack key's value names the banks by their words, blank between:
  // "bank0 bank1" (not the report's "bank0 and bank1").
  std::string pack;
  for (const std::string& bank : mode.banks) {
    if (!pack.empty()) pack += ' ';
    pack += pack_word(bank);
  }

  std::string text = "# Unpacked from " + remark_text(source) +
                     " by bitloom-unpack: " + (both ? "two banks" : "one bank") + ", " +
                     std::to_string(mode.bank_len) + " bytes per digit.\n[" + std::string(main_section) +
                     "]\n" + std::string(pack_key) + " = " + pack + "\n";
  for (const auto& [bank, digits] : bank_data) {
    text += "\n[" + bank + "]\n";
    for (std::size_t d = 0; d < digits.size(); ++d) {
      const std::vector<std::uint8_t>& bytes = digits[d];
      text += digit_key(d) + " = (";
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
