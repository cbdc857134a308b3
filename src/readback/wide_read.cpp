/*
 * Decides whether the first 2048 bytes of a 4096-byte read can stand for the chip, and words the
 * reason in why whichever way it goes.
 */
#include "readback/wide_read.h"

#include <algorithm>

namespace bitloom {

bool first_half_stands_for_chip(std::span<const std::uint8_t> read, std::span<const std::uint8_t> expected,
                                std::string* why) {
  // Both spans need read to hold at least image_size bytes; a shorter one is undefined behaviour.
  const auto first = read.first(image_size);
  const auto second = read.subspan(image_size);
  const std::string size = "as a 2732 (4 KB) read gives: ";
  if (std::equal(first.begin(), first.end(), second.begin(), second.end())) {
    *why = size + "its two halves are the same, and the first 2048 bytes are compared";
    return true;
  }
  // An empty expected never equals 2048 bytes, so with no image to compare, differing halves end
  // in false.
  if (std::equal(first.begin(), first.end(), expected.begin(), expected.end())) {
    *why = size + "its first 2048 bytes are the other file's image, and only they are compared";
    return true;
  }
  *why = size + "its halves differ, and " +
         (expected.empty() ? std::string("there is no image to compare the first with")
                           : std::string("the first isn't the other file's image")) +
         "; read the chip as a 2716 (2 KB)";
  return false;
}

}  // namespace bitloom
