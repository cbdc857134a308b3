/*
 * Turns the text of a data file into a ROM image in stages, each needing the one before: config,
 * pack mode, digits, bank images, image. A stage that fails prints its diagnostics and ends the
 * run with an empty result. Warnings don't stop it.
 */
#include "pack_data_file.h"

#include <utility>

#include "config/data_left_out.h"
#include "config/lint.h"
#include "config/pack_lint.h"
#include "image/pack.h"
#include "readback/file_kind.h"
#include "print_diagnostics.h"

namespace bitloom {
namespace {

// What a step found, printed before the caller's next line; the last one
// also says how many errors went unshown.
void print_step(const PackSteps& steps, Diagnostics* diagnostics, std::size_t* printed, bool last = false) {
  if (!steps.file.empty()) print_diagnostics(steps.file, diagnostics, printed, last);
}

}  // namespace

std::optional<PackedImage> pack_data_file(TextBuffer text, const PackSteps& steps, Diagnostics* diagnostics,
                                          ConfigError* err) {
  // Counts the diagnostics already printed; every step passes the same counter on, so none is
  // printed twice.
  std::size_t printed = 0;
  // A chip's read-back is refused whole, before the reader would make a
  // fault of each of its lines.
  if (std::string refusal = refusal_as_data_file(text.view()); !refusal.empty()) {
    refuse_whole_text(std::move(refusal), err, diagnostics);
    print_step(steps, diagnostics, &printed, true);
    return std::nullopt;
  }
  // `text` is moved away here, so the refusal check above has to view it first.
  const std::optional<Config> config = read_config(std::move(text), err, diagnostics, is_lpc_section);
  print_step(steps, diagnostics, &printed, !config);
  if (!config) return std::nullopt;
  warn_about_near_misses(*config, diagnostics);

  PackedImage packed;
  const bool selected = select_pack_mode(*config, &packed.mode, err, diagnostics);
  print_step(steps, diagnostics, &printed, !selected);
  if (!selected) return std::nullopt;
  if (steps.converting) steps.converting(packed.mode);

  BankData bank_data;
  const bool read = read_digits(*config, packed.mode, &bank_data, err, diagnostics);
  if (read) warn_about_banks_without_digits(*config, bank_data, diagnostics);
  if (read) warn_about_data_left_out(*config, packed.mode, bank_data, diagnostics);
  // One call serves both outcomes: the warnings after a good read, or the errors of a failed one
  // with the count of those not shown.
  print_step(steps, diagnostics, &printed, !read);
  if (!read) return std::nullopt;

  std::vector<std::vector<std::uint8_t>> bank_images;
  // The order of `bank_data` becomes the order of the banks in the ROM.
  for (const auto& [bank, digits] : bank_data) {
    for (std::size_t d = 0; d < digits.size(); ++d) {
      if (steps.digit) steps.digit(bank, d, digits[d]);
      warn_about_lost_data(bank, digits[d], packed.mode.bank_len, diagnostics);
      // Printing inside the loop keeps a digit's warnings ahead of the next digit's callback.
      print_step(steps, diagnostics, &printed);
    }
    bank_images.push_back(pack_bank(bank_bytes(digits), packed.mode.bank_len));
  }
  packed.image = rom_image(bank_images, packed.mode.bank_len);
  return packed;
}

}  // namespace bitloom
