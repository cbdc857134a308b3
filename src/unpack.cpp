#include "unpack.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "config/lpc_writer.h"
#include "image/image_file.h"
#include "image/pack.h"

namespace bitloom {
namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "bitloom-unpack: error: %s\n", message.c_str());
  return 1;
}

std::string hex_byte(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// Reads at most one byte more than an image holds, enough to tell that a
// file is too long without reading all of it.
bool read_image(int fd, std::vector<std::uint8_t>* rom, std::string* err) {
  rom->assign(image_size + 1, 0);
  std::size_t size = 0;
  while (size < rom->size()) {
    const ssize_t got = ::read(fd, rom->data() + size, rom->size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *err = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  rom->resize(size);
  return true;
}

bool write_stdout(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

}  // namespace

PackMode guess_pack_mode(std::span<const std::uint8_t> rom, std::string* why) {
  const std::size_t half = rom.size() / 2;
  if (rom[0] == 0xFF && rom[half] == 0xFF) {
    *why = "two banks assumed: both halves begin with 0xFF";
    return *pack_mode_for("bank0 bank1");
  }
  *why = "one bank assumed: offset " + std::to_string(half) + " holds " + hex_byte(rom[half]) + ", not 0xFF";
  return *pack_mode_for("bank0");
}

int run_unpack(const UnpackPaths& paths) {
  std::vector<std::uint8_t> rom;
  std::string reason;
  if (!read_image(paths.input.fd, &rom, &reason)) {
    return fail("cannot read '" + paths.input_path + "': " + reason);
  }
  if (rom.size() != image_size) {
    return fail("'" + paths.input_path + "' holds " + (rom.size() > image_size ? "more than " : "") +
                std::to_string(std::min(rom.size(), image_size)) + " bytes; a ROM image holds exactly " +
                std::to_string(image_size));
  }

  PackMode mode;
  if (paths.mode) {
    mode = *paths.mode;
  } else {
    std::string why;
    mode = guess_pack_mode(rom, &why);
    std::fprintf(stderr, "bitloom-unpack: %s (choose with -p)\n", why.c_str());
  }

  BankData bank_data;
  const std::size_t bank_size = 8 * mode.bank_len;
  for (std::size_t b = 0; b < mode.banks.size(); ++b) {
    const std::span<const std::uint8_t> bank(rom.data() + b * bank_size, bank_size);
    if (bank[0] != 0xFF) {
      return fail(mode.banks[b] + " at offset " + std::to_string(b * bank_size) + " begins with " +
                  hex_byte(bank[0]) + ", not 0xFF: no bitloom image has it in this mode");
    }
    bank_data[mode.banks[b]] = unpack_bank(bank, mode.bank_len);
  }

  const std::string text = lpc_data_text(bank_data, mode, paths.input_path);
  if (paths.output_path.empty()) {
    return write_stdout(text) ? 0 : fail(std::string("cannot write to standard output: ") + std::strerror(errno));
  }
  if (!replace_file(paths.output_path, text, &reason)) {
    return fail("cannot write '" + paths.output_path + "': " + reason);
  }
  return 0;
}

}  // namespace bitloom
