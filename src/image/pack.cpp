#include "image/pack.h"

namespace bitloom {

std::vector<std::uint8_t> pack_bank(const BankDigits& digits, std::size_t bank_len) {
  std::uint8_t mask_byte = 0;
  for (std::size_t d = 0; d < digits.size(); ++d) {
    if (digits[d].count == 0) mask_byte |= static_cast<std::uint8_t>(1u << d);
  }
  std::vector<std::uint8_t> image(8 * bank_len, mask_byte);
  if (image.empty()) return image;
  image[0] = 0xFF;
  for (std::size_t item = 0; item < bank_len; ++item) {
    for (unsigned bit = 0; bit < 8; ++bit) {
      const std::size_t offset = slice_offset(item, bit);
      if (offset >= image.size()) return image;  // the last slice has no room
      for (std::size_t d = 0; d < digits.size(); ++d) {
        const std::vector<std::uint8_t>& bytes = digits[d].bytes;
        if (item < bytes.size()) image[offset] |= static_cast<std::uint8_t>(((bytes[item] >> bit) & 1u) << d);
      }
    }
  }
  return image;
}

BankDigits unpack_bank(std::span<const std::uint8_t> bank_image, std::size_t bank_len) {
  BankDigits digits;
  for (std::size_t d = 0; d < digits.size(); ++d) {
    bool all_ones = true;
    for (std::uint8_t byte : bank_image) all_ones = all_ones && ((byte >> d) & 1u) != 0;
    if (all_ones) continue;

    std::vector<std::uint8_t>& bytes = digits[d].bytes;
    bytes.assign(bank_len, 0);
    for (std::size_t item = 0; item < bank_len; ++item) {
      for (unsigned bit = 0; bit < 8; ++bit) {
        const std::size_t offset = slice_offset(item, bit);
        if (offset < bank_image.size() && ((bank_image[offset] >> d) & 1u) != 0) {
          bytes[item] = static_cast<std::uint8_t>(bytes[item] | (1u << bit));
        }
      }
    }
    while (bytes.size() > 1 && bytes.back() == 0) bytes.pop_back();
    digits[d].count = bytes.size();
  }
  return digits;
}

}  // namespace bitloom
