#include "image/pack.h"

namespace bitloom {

std::vector<std::uint8_t> pack_bank(const BankDigits& digits, std::size_t bank_len) {
  std::uint8_t mask_byte = 0;
  for (std::size_t d = 0; d < digits.size(); ++d) {
    if (digits[d].count == 0) mask_byte |= static_cast<std::uint8_t>(1u << d);
  }

  // The leading 0xFF shifts every slice one byte on, which is why the final
  // slice falls off the end of the bank.
  std::vector<std::uint8_t> image(8 * bank_len);
  if (image.empty()) return image;
  image[0] = 0xFF;
  for (std::size_t a = 1; a < image.size(); ++a) {
    const std::size_t item = (a - 1) / 8;
    const unsigned bit = (a - 1) % 8;
    unsigned slice = mask_byte;
    for (std::size_t d = 0; d < digits.size(); ++d) {
      const std::vector<std::uint8_t>& bytes = digits[d].bytes;
      if (item < bytes.size()) slice |= ((bytes[item] >> bit) & 1u) << d;
    }
    image[a] = static_cast<std::uint8_t>(slice);
  }
  return image;
}

}  // namespace bitloom
