#include "cmp.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/file_kind.h"
#include "config/diagnostics.h"
#include "config/ini_reader.h"
#include "config/lpc_config.h"
#include "files/open.h"
#include "files/read_all.h"
#include "files/read_source.h"
#include "image/checksums.h"
#include "image/compare.h"
#include "image/pack.h"
#include "pack_data_file.h"
#include "text_util.h"
#include "unpack.h"

namespace bitloom {
namespace {

constexpr int same = 0;
constexpr int different = 1;
constexpr int trouble = 2;

/// An operand as an image: read, or packed from its data file.
struct Operand {
  std::string name;  ///< as given; "<stdin>" for "-"
  std::vector<std::uint8_t> image;
  std::optional<PackMode> mode;  ///< when it was a data file
};

bool trouble_with(const std::string& name, const std::string& what) {
  print_formatted(stderr, "bitloom-cmp: %s: error: %s\n", escape_path(name).c_str(), what.c_str());
  return false;
}

// Packs a data file's text as bitloom would, with its diagnostics on stderr.
bool pack_operand(TextBuffer text, Operand* operand) {
  PackSteps steps;
  steps.file = operand->name;
  Diagnostics diagnostics;
  ConfigError error;
  std::optional<PackedImage> packed = pack_data_file(std::move(text), steps, &diagnostics, &error);
  if (!packed) return trouble_with(operand->name, "the LPC data file can't be packed: " + error.message);
  operand->image = std::move(packed->image);
  operand->mode = std::move(packed->mode);
  return true;
}

bool load(const std::string& path, Operand* operand) {
  operand->name = path == standard_stream_name ? "<stdin>" : path;
  UniqueFd fd;
  std::string reason;
  if (!open_for_reading(path, &fd, &reason)) return trouble_with(operand->name, reason);
  TextBuffer text;
  bool too_large = false;
  if (!read_all(fd.fd, max_config_size, &text, &too_large, &reason)) {
    if (!too_large) return trouble_with(operand->name, reason);
    // Too large for a data file: the operand was meant as an image.
    std::uintmax_t size = 0;
    return trouble_with(operand->name,
                        "holds " +
                            (declared_size(fd.fd, &size) ? std::to_string(size)
                                                         : "more than " + std::to_string(max_config_size)) +
                            " bytes; a ROM image holds exactly " + std::to_string(image_size));
  }
  if (file_kind(text.view()) == FileKind::lpc_data) return pack_operand(std::move(text), operand);
  if (text.size != image_size) {
    return trouble_with(operand->name, "holds " + std::to_string(text.size) +
                                           " bytes; a ROM image holds exactly " + std::to_string(image_size) +
                                           ", and an LPC data file has a [Main] header");
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data.get());
  operand->image.assign(bytes, bytes + text.size);
  return true;
}

std::string hex_byte(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
  return text;
}

std::string mode_text(const PackMode& mode) {
  std::string banks;
  for (const std::string& bank : mode.banks) banks += (banks.empty() ? "" : " and ") + to_lower(bank);
  return banks + ", " + std::to_string(mode.bank_len) + " bytes per digit";
}

void print(const std::string& line) {
  print_text(stdout, line);
  print_text(stdout, "\n");
}

// FILE1 alone: the pack mode it looks like, each digit's used length, and
// the checksums programmer software shows.
void summarise(const Operand& operand, const std::optional<PackMode>& chosen) {
  std::string why = chosen ? "as -p says" : "from the LPC data file";
  PackMode mode;
  if (operand.mode) {
    mode = *operand.mode;
  } else if (chosen) {
    mode = *chosen;
  } else {
    mode = guess_pack_mode(operand.image, &why);
  }
  print(operand.name + ": " + mode_text(mode) + " (" + why + ")");
  const std::span<const std::uint8_t> rom(operand.image);
  for (std::size_t b = 0; b < mode.banks.size(); ++b) {
    const BankBytes digits = unpack_bank(
        rom.subspan(bank_offset(b, mode.bank_len), bank_image_size(mode.bank_len)), mode.bank_len);
    for (std::size_t d = 0; d < digits.size(); ++d) {
      print("   " + mode.banks[b] + ", Digit" + std::to_string(d) + " (key Digit" + std::to_string(d + 1) +
            ") - " + std::to_string(digits[d].size()) + " bytes");
    }
  }
  print(checksum_text(checksums_of(rom)));
}

int compare(const Operand& expected, const Operand& found, const std::optional<PackMode>& chosen) {
  if (expected.image == found.image) return same;
  PackMode mode;
  if (expected.mode) {
    mode = *expected.mode;
  } else if (found.mode) {
    mode = *found.mode;
  } else if (chosen) {
    mode = *chosen;
  } else {
    std::string why;
    mode = guess_pack_mode(expected.image, &why);
  }
  for (const LeadDifference& lead : lead_differences(expected.image, found.image, mode)) {
    print("offset " + std::to_string(lead.offset) + " (lead byte): expected " + hex_byte(lead.expected) +
          ", found " + hex_byte(lead.found));
  }
  for (const LaneDifference& lane : lane_differences(expected.image, found.image, mode)) {
    print(lane_difference_text(lane));
  }
  print(stuck_line_verdict(expected.image, found.image));
  return different;
}

int cmp_steps(const CmpPaths& paths, const StandardStreams& streams) {
  std::vector<Operand> operands(paths.operands.size());
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (!load(paths.operands[i], &operands[i])) return trouble;
  }
  int status = same;
  if (operands.size() == 1) {
    summarise(operands[0], paths.mode);
  } else {
    status = compare(operands[0], operands[1], paths.mode);
  }
  if (const int error = standard_output_error(streams)) {
    print_formatted(stderr, "bitloom-cmp: cannot write the comparison: %s\n", std::strerror(error));
    return trouble;
  }
  return status;
}

}  // namespace

int run_cmp(const CmpPaths& paths, const StandardStreams& streams) {
  try {
    return cmp_steps(paths, streams);
  } catch (const std::bad_alloc&) {
    print_formatted(stderr, "bitloom-cmp: error: out of memory\n");
    return trouble;
  }
}

}  // namespace bitloom
