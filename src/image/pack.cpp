/*
 * Turns the digits of a bank into bit slices and back, and joins bank images into a ROM. The byte
 * at slice_offset(item, bit) holds that bit of the item for each digit, digit d in data bit d. A
 * digit without bytes is stored as a lane of ones, by which unpack_bank knows it again.
 */
#include "image/pack.h"

#include <algorithm>

namespace bitloom {

std::vector<std::uint8_t> pack_bank(const BankBytes& digits, std::size_t bank_len) {
  std::uint8_t mask_byte = 0;
  for (std::size_t d = 0; d < digits.size(); ++d) {
    // If only digits 2 and 5 are empty, the mask is 0x24. Filling with it leaves their lanes at 1,
    // while a digit that is merely shorter than the bank reads 0 after its end.
    if (digits[d].empty()) mask_byte |= static_cast<std::uint8_t>(1u << d);
  }
  std::vector<std::uint8_t> image(bank_image_size(bank_len), mask_byte);
  if (image.empty()) return image;
  // Replaces the mask at offset 0, which the slices never touch.
  image[0] = bank_lead;
  for (std::size_t item = 0; item < bank_len; ++item) {
    for (unsigned bit = 0; bit < bits_per_item; ++bit) {
      const std::size_t offset = slice_offset(item, bit);
      if (offset >= image.size()) return image;  // the last slice has no room
      for (std::size_t d = 0; d < digits.size(); ++d) {
        const std::vector<std::uint8_t>& bytes = digits[d];
        if (item < bytes.size()) image[offset] |= static_cast<std::uint8_t>(((bytes[item] >> bit) & 1u) << d);
      }
    }
  }
  return image;
}

BankBytes unpack_bank(std::span<const std::uint8_t> bank_image, std::size_t bank_len) {
  BankBytes digits;
  for (std::size_t d = 0; d < digits.size(); ++d) {
    // The lead byte holds no digit: a bad bit there leaves every lane intact.
    bool all_ones = true;
    for (std::uint8_t byte : bank_image.subspan(1)) all_ones = all_ones && ((byte >> d) & 1u) != 0;
    // The digit stays an empty vector, the counterpart of the mask in pack_bank.
    if (all_ones) continue;

    std::vector<std::uint8_t>& bytes = digits[d];
    // Zero items at the end are dropped again below, down to a single one, so that a lane of zeros
    // doesn't turn into an empty digit.
    bytes.assign(bank_len, 0);
    for (std::size_t item = 0; item < bank_len; ++item) {
      for (unsigned bit = 0; bit < bits_per_item; ++bit) {
        const std::size_t offset = slice_offset(item, bit);
        if (offset < bank_image.size() && ((bank_image[offset] >> d) & 1u) != 0) {
          bytes[item] = static_cast<std::uint8_t>(bytes[item] | (1u << bit));
        }
      }
    }
    while (bytes.size() > 1 && bytes.back() == 0) bytes.pop_back();
  }
  return digits;
}

std::vector<std::uint8_t> rom_image(const std::vector<std::vector<std::uint8_t>>& bank_images,
                                    std::size_t bank_len) {
  std::vector<std::uint8_t> rom(image_size, erased_byte);
  for (std::size_t b = 0; b < bank_images.size(); ++b) {
    const std::size_t offset = bank_offset(b, bank_len);
    if (offset >= rom.size()) break;
    // An image that is too long for the space left is cut at the end of the ROM.
    const std::size_t len = std::min(bank_images[b].size(), rom.size() - offset);
    std::copy_n(bank_images[b].begin(), len, rom.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  return rom;
}

}  // namespace bitloom
