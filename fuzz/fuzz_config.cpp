// LPC data file text through the whole pipeline: read, pack mode, digits,
// packing. A success must give whole bank images; a refusal must say why.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "config/ini_reader.h"
#include "config/lint.h"
#include "config/lpc_config.h"
#include "image/pack.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ConfigError err;
  Diagnostics diagnostics;
  const std::optional<Config> read = read_config_text(text, "fuzz.ini", &err, &diagnostics);
  if (!read) {
    if (err.message.empty()) std::abort();
    if (err.message == "wrong config format" && diagnostics.errors == 0) std::abort();
    return 0;
  }
  const Config& config = *read;
  PackMode mode;
  warn_about_near_misses(config, &diagnostics);
  if (!select_pack_mode(config, &mode, &err, &diagnostics)) {
    if (err.message.empty() || diagnostics.errors == 0) std::abort();
    return 0;
  }
  if (mode.bank_len != (mode.banks.size() == 2 ? 128u : 256u)) std::abort();
  BankData bank_data;
  if (!read_digits(config, mode, &bank_data, &err, &diagnostics)) {
    // Every refusal says where and why, in at least one diagnostic.
    if (err.message.empty() || diagnostics.errors == 0) std::abort();
    return 0;
  }
  if (bank_data.size() != mode.banks.size()) std::abort();
  for (const auto& [bank, digits] : bank_data) {
    for (const DigitList& digit : digits) {
      if (digit.bytes.size() > mode.bank_len || digit.bytes.size() > digit.count) std::abort();
    }
    if (pack_bank(bank_bytes(digits), mode.bank_len).size() != bank_image_size(mode.bank_len)) std::abort();
  }
  return 0;
}
