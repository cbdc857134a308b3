// The way from an LPC data file's text to its ROM image: read, lint, pack
// mode, digits, warnings, banks, image. bitloom, bitloom-cmp and the config
// fuzzer all take it, so that each sees the same diagnostics at the same
// points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/diagnostics.h"
#include "config/digit_list.h"
#include "config/ini_reader.h"
#include "config/lpc_config.h"
#include "core/text_util.h"

namespace bitloom {

/// What a packing tells its caller as it goes. Each callback may be empty.
struct PackSteps {
  /// The name diagnostics are printed under ("<stdin>" for standard input);
  /// empty prints none (the fuzzer's case), though they are still counted.
  std::string file;
  /// Once the pack mode is chosen, before the digits are read.
  std::function<void(const PackMode&)> converting;
  /// For each digit in bank and digit order, before its warnings about data
  /// the image can't hold are printed; `index` counts from 0.
  std::function<void(const std::string& bank, std::size_t index, const DigitList&)> digit;
};

/// A data file's image, and the pack mode it was made in.
struct PackedImage {
  std::vector<std::uint8_t> image;  ///< image_size bytes
  PackMode mode;
};

/// Packs the text of an LPC data file. The diagnostics go to `diagnostics`
/// and, under `steps.file`, to stderr as soon as each step has made them,
/// with the count of errors not shown after the last. Empty, with `err`
/// set to the report's line for the first fault, when the file is refused.
std::optional<PackedImage> pack_data_file(TextBuffer text, const PackSteps& steps, Diagnostics* diagnostics,
                                          ConfigError* err);

}  // namespace bitloom
