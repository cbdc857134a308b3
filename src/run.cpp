#include "run.h"

#include <cstdio>
#include <new>

#include "config/ini_reader.h"
#include "config/lpc_config.h"
#include "files/read_all.h"
#include "files/replace_file.h"
#include "image/pack.h"
#include "text_util.h"

namespace bitloom {
namespace {

void report(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

int stop(const std::string& message, const std::string& detail = "") {
  report("Error: " + message);
  std::fflush(stdout);
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  return 1;
}

void warn(const std::string& text) { std::fprintf(stderr, "bitloom: warning: %s\n", text.c_str()); }

// The image keeps the layout the ROM expects, but the user should know when
// a digit lost data on the way in.
void warn_about_lost_data(const std::string& bank, std::size_t d, const DigitList& digit,
                          std::size_t bank_len) {
  const std::string name = bank + " Digit" + std::to_string(d + 1);
  if (digit.count > bank_len) {
    warn(name + " has " + std::to_string(digit.count) + " bytes; only the first " + std::to_string(bank_len) +
         " fit");
  }
  if (digit.wide_items > 0) {
    warn(name + " byte " + std::to_string(digit.first_wide + 1) + " (" + quote(digit.first_wide_text) +
         ") is outside -128..255; only its low eight bits are packed" +
         (digit.wide_items > 1 ? " (" + std::to_string(digit.wide_items - 1) + " more like it)" : ""));
  }
  if (digit.bytes.size() == bank_len && ((digit.bytes.back() >> unstored_bit) & 1u) != 0) {
    warn(name + " byte " + std::to_string(bank_len) + " has bit " + std::to_string(unstored_bit) +
         " set, but the image has no room for that last bit");
  }
}

// Replaces the image file's content with the ROM image of `bank_images`.
bool write_image(const RunPaths& paths, const std::vector<std::vector<std::uint8_t>>& bank_images,
                 std::size_t bank_len, std::string* err) {
  const std::vector<std::uint8_t> rom = rom_image(bank_images, bank_len);
  return replace_file(paths.output_path,
                      std::string_view(reinterpret_cast<const char*>(rom.data()), rom.size()), err,
                      paths.output.fd);
}

// The steps of a run, in order; each either succeeds or ends the run.
int run_steps(const RunPaths& paths) {
  report("Reading: " + paths.config_path);

  TextBuffer text;
  bool too_large = false;
  std::string reason;
  if (!read_all(paths.config.fd, max_config_size, &text, &too_large, &reason)) {
    return stop("cannot read " + quote(paths.config_path) + ": " + (too_large ? too_large_reason() : reason));
  }
  ConfigError error;
  const std::optional<Config> config =
      read_config(std::move(text), paths.config_path, &error, is_lpc_section);
  if (!config) return stop(error.message, error.detail);

  PackMode mode;
  if (!select_pack_mode(*config, &mode, &error)) return stop(error.message, error.detail);
  std::string banks;
  for (const std::string& bank : mode.banks) banks += (banks.empty() ? "" : " and ") + to_lower(bank);
  report("Converting " + banks + ", data length " + std::to_string(mode.bank_len) + " bytes");

  BankData bank_data;
  if (!read_digits(*config, mode, &bank_data, &error)) return stop(error.message, error.detail);

  std::vector<std::vector<std::uint8_t>> bank_images;
  for (const auto& [bank, digits] : bank_data) {
    for (std::size_t d = 0; d < digits.size(); ++d) {
      report("   " + bank + ", Digit" + std::to_string(d) + " - " + std::to_string(digits[d].count) +
             " bytes");
      warn_about_lost_data(bank, d, digits[d], mode.bank_len);
    }
    bank_images.push_back(pack_bank(bank_bytes(digits), mode.bank_len));
  }

  report("Saving to " + paths.output_path);
  if (!write_image(paths, bank_images, mode.bank_len, &reason)) {
    return stop("cannot write '" + paths.output_path + "': " + reason);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int run(const RunPaths& paths) {
  try {
    return run_steps(paths);
  } catch (const std::bad_alloc&) {
    // By now the run's records are gone, and with them the memory they held:
    // enough is left to say what happened, rather than end with an abort.
    return stop("out of memory; the LPC data file needs more than the system gives");
  }
}

}  // namespace bitloom
