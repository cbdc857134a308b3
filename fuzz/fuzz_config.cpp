// LPC data file text through the whole pipeline that bitloom and
// bitloom-cmp run: read, lint, pack mode, digits, warnings, banks, image.
// A success must give a whole image; a refusal must say why.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "pack_data_file.h"
#include "core/rom_layout.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TextBuffer copy;
  if (!copy_text(text, &copy)) return 0;
  PackSteps steps;  // no file name: the diagnostics are counted, not printed
  std::size_t bank_len = 0;
  steps.converting = [&bank_len](const PackMode& mode) {
    bank_len = mode.bank_len;
    if (mode.bank_len != (mode.banks.size() == 2 ? 128u : 256u)) std::abort();
  };
  steps.digit = [&bank_len](const std::string&, std::size_t, const DigitList& digit) {
    if (digit.bytes.size() > bank_len || digit.bytes.size() > digit.count) std::abort();
  };
  ConfigError err;
  Diagnostics diagnostics;
  const std::optional<PackedImage> packed = pack_data_file(std::move(copy), steps, &diagnostics, &err);
  if (!packed) {
    // Every refusal says where and why, in at least one diagnostic.
    if (err.message.empty() || diagnostics.errors == 0) std::abort();
    return 0;
  }
  if (packed->image.size() != image_size || packed->mode.bank_len != bank_len) std::abort();
  return 0;
}
