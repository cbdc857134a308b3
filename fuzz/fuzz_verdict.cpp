// Arbitrary pairs of images to the comparison and its verdicts: the first
// 2048 bytes of the input are the image expected (short input padded with
// 0xFF, an erased chip's), the next 2048 the bits the chip reads wrong (0
// past the input), so that a short input makes a few differences. The
// counts must agree with each other, a verdict must come exactly when the
// images differ, and the judgement of one file must not fail on any.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "image/chip_contents.h"
#include "image/compare.h"
#include "image/pack_guess.h"
#include "image/verdict.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t image = 2048;
  std::vector<std::uint8_t> expected(image, 0xFF);
  std::vector<std::uint8_t> found(image);
  std::copy_n(data, std::min(size, image), expected.begin());
  std::size_t bytes_differ = 0;
  std::size_t bits_differ = 0;
  for (std::size_t a = 0; a < image; ++a) {
    const std::uint8_t flip = image + a < size ? data[image + a] : 0;
    found[a] = static_cast<std::uint8_t>(expected[a] ^ flip);
    bytes_differ += flip != 0 ? 1 : 0;
    bits_differ += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(flip)));
  }

  const std::string verdict = chip_verdict(expected, found);
  if (verdict.empty() != (bytes_differ == 0)) std::abort();
  const BitDirections bits = bit_directions(expected, found);
  if (bits.read_0 + bits.read_1 != bits_differ) std::abort();
  std::size_t in_ranges = 0;
  for (const DifferingRange& range : differing_ranges(expected, found))
    in_ranges += range.last - range.first + 1;
  if (in_ranges != bytes_differ) std::abort();

  std::string why;
  const PackMode mode = guess_pack_mode(expected, &why);
  if (why.empty()) std::abort();
  if (byte_difference_lines(expected, found, mode).size() != bytes_differ) std::abort();
  (void)lane_differences(expected, found, mode);
  (void)judge_contents(found, mode);
  return 0;
}
