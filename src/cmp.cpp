#include "cmp.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "readback/file_kind.h"
#include "config/diagnostics.h"
#include "config/ini_reader.h"
#include "config/lpc_config.h"
#include "files/open.h"
#include "files/read_all.h"
#include "files/read_source.h"
#include "image/checksums.h"
#include "image/chip_contents.h"
#include "image/compare.h"
#include "readback/hex_records.h"
#include "core/hex_text.h"
#include "image/pack.h"
#include "image/pack_guess.h"
#include "image/verdict.h"
#include "readback/read_back.h"
#include "readback/wide_read.h"
#include "pack_data_file.h"
#include "core/text_util.h"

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

void print(const std::string& line) {
  print_text(stdout, line);
  print_text(stdout, "\n");
}

// How reading an operand ended.
enum class OperandRead { whole, too_large, records_too_large, failed };

// Reads an operand whole: an LPC data file up to the data-file limit, a
// read-back up to max_read_back_size. Its first bytes tell which, so that
// a large file of records is refused by its size, or as soon as the reading
// passes that limit, before a record of it is decoded.
OperandRead read_operand(int fd, TextBuffer* text, std::string* reason) {
  std::uintmax_t size = 0;
  const bool sized = declared_size(fd, &size);
  if (sized && size > max_config_size) return OperandRead::too_large;
  ReadResult read = ReadResult::too_large;
  if (sized && size > max_read_back_size) {
    // Only its head is read to tell what it is.
    std::string head;
    if (!read_head(fd, file_kind_chunk, &head, reason)) return OperandRead::failed;
    if (!copy_text(head, text)) {
      *reason = std::strerror(ENOMEM);
      return OperandRead::failed;
    }
  } else {
    read = read_all(fd, max_read_back_size, text, reason);
  }
  if (read == ReadResult::too_large) {
    if (hex_record_kind(text->view()) != RecordFormat::none &&
        file_kind(text->view()) != FileKind::lpc_data) {
      return OperandRead::records_too_large;
    }
    read = read_on(fd, max_config_size, text, reason);
  }
  return read == ReadResult::whole    ? OperandRead::whole
         : read == ReadResult::failed ? OperandRead::failed
                                      : OperandRead::too_large;
}

bool load(const std::string& path, Operand* operand) {
  operand->name = path == standard_stream_name ? "<stdin>" : path;
  UniqueFd fd;
  std::string reason;
  if (!open_for_reading(path, &fd, &reason)) return trouble_with(operand->name, reason);
  TextBuffer text;
  const OperandRead read = read_operand(fd.fd, &text, &reason);
  if (read == OperandRead::failed) return trouble_with(operand->name, reason);
  if (read == OperandRead::records_too_large) {
    std::uintmax_t size = 0;
    return trouble_with(
        operand->name, "holds " +
                           (declared_size(fd.fd, &size) ? std::to_string(size)
                                                        : "more than " + std::to_string(max_read_back_size)) +
                           " bytes of records; a read-back saved as records holds at most " +
                           std::to_string(max_read_back_size));
  }
  if (read == OperandRead::too_large) {
    // Too large for a data file: the operand was meant as an image.
    std::uintmax_t size = 0;
    return trouble_with(operand->name,
                        "holds " +
                            (declared_size(fd.fd, &size) ? std::to_string(size)
                                                         : "more than " + std::to_string(max_config_size)) +
                            " bytes; a ROM image holds exactly " + std::to_string(image_size));
  }
  // Known by content, not by name: a read-back is as often .txt or .dat.
  if (file_kind(text.view()) == FileKind::lpc_data) return pack_operand(std::move(text), operand);
  ReadBack back;
  ReadBackError error;
  if (!read_back(text.view(), escape_path(operand->name), &back, &error)) {
    if (error.in_record) {
      const RecordError& at = error.record;
      print_formatted(
          stderr, "%s\n",
          diagnostic_line(operand->name, {Severity::error, at.line, at.column, at.message}).c_str());
      return trouble_with(operand->name, error.message);
    }
    const bool binary = hex_record_kind(text.view()) == RecordFormat::none;
    return trouble_with(operand->name,
                        error.message + (binary ? ", and an LPC data file has a [Main] header" : ""));
  }
  for (const std::string& note : back.notes) print(note);
  operand->image = std::move(back.bytes);
  return true;
}

std::string banks_text(const PackMode& mode) {
  std::string banks;
  for (const std::string& bank : mode.banks) banks += (banks.empty() ? "" : " and ") + to_lower(bank);
  return banks;
}

std::string mode_text(const PackMode& mode) {
  return banks_text(mode) + ", " + std::to_string(mode.bank_len) + " bytes per digit";
}

// A 2732's read of the chip: its first 2048 bytes when they stand for the
// chip (with a note that says so), else trouble. `other` is the image it is
// compared with: empty when there is none, or when it is a 2732's read too.
bool take_wide_read(Operand* operand, std::span<const std::uint8_t> other) {
  ReadBack read{std::move(operand->image), {}};
  std::string why;
  const bool narrowed = narrow_wide_read(&read, escape_path(operand->name), other, &why);
  operand->image = std::move(read.bytes);
  if (!narrowed) return trouble_with(operand->name, why);
  for (const std::string& note : read.notes) print(note);
  return true;
}

// The pack mode the images are read in, and why: the data file's own (a -p
// that says otherwise is ignored, with a warning), -p's, or a guess from the
// image, whose note names -p.
struct ModeChoice {
  PackMode mode;
  std::string why;
  bool guessed = false;
};

ModeChoice choose_mode(const Operand& expected, const std::optional<PackMode>& chosen) {
  if (expected.mode) {
    if (chosen && (chosen->banks != expected.mode->banks || chosen->bank_len != expected.mode->bank_len)) {
      print_formatted(stderr,
                      "bitloom-cmp: %s: warning: -p names %s, but the LPC data file's pack selects %s; "
                      "the file's own is used\n",
                      escape_path(expected.name).c_str(), banks_text(*chosen).c_str(),
                      banks_text(*expected.mode).c_str());
    }
    return {*expected.mode, "from the LPC data file"};
  }
  if (chosen) return {*chosen, "as -p says"};
  std::string why;
  const PackMode mode = guess_pack_mode(expected.image, &why);
  return {mode, pack_guess_note(why), true};
}

// FILE1 alone: what the chip holds, as bitloom-unpack judges it; for an
// image, the pack mode it looks like and each digit's used length; and
// the checksums programmer software shows. Same for a blank chip and an
// image, different for a read of 0x00 and a file that is no image.
int summarise(const Operand& operand, const std::optional<PackMode>& chosen) {
  const ModeChoice choice = choose_mode(operand, chosen);
  const PackMode& mode = choice.mode;
  const std::span<const std::uint8_t> rom(operand.image);
  const std::string name = escape_path(operand.name);
  // A data file packs to an image whatever its bytes: an empty one packs
  // to 0xFF throughout.
  const ContentsJudgement judgement = operand.mode ? ContentsJudgement{} : judge_contents(rom, mode);
  if (judgement.contents != ChipContents::image) {
    print(name + (judgement.contents == ChipContents::not_image ? ": not a bitloom image: " : ": ") +
          judgement.why);
    // The guess chose the banks whose lead bytes were looked at.
    if (judgement.contents == ChipContents::not_image && choice.guessed) print(choice.why);
    print(checksum_text(checksums_of(rom)));
    return judgement.contents == ChipContents::blank ? same : different;
  }
  if (choice.guessed) {
    print(name + ": " + mode_text(mode));
    print(choice.why);
  } else {
    print(name + ": " + mode_text(mode) + " (" + choice.why + ")");
  }
  for (std::size_t b = 0; b < mode.banks.size(); ++b) {
    const BankBytes digits = unpack_bank(
        rom.subspan(bank_offset(b, mode.bank_len), bank_image_size(mode.bank_len)), mode.bank_len);
    for (std::size_t d = 0; d < digits.size(); ++d) {
      print("   " + mode.banks[b] + ", Digit" + std::to_string(d) + " (key Digit" + std::to_string(d + 1) +
            ") - " + std::to_string(digits[d].size()) + " bytes");
    }
  }
  print(checksum_text(checksums_of(rom)));
  return same;
}

int compare(const Operand& expected, const Operand& found, const CmpPaths& paths, bool swapped) {
  const ModeChoice choice = choose_mode(expected, paths.mode);
  if (expected.image == found.image) return same;
  if (swapped) {
    print(escape_path(expected.name) + " is the LPC data file, so it is what is expected, and " +
          escape_path(found.name) + " what was found");
  }
  const PackMode& mode = choice.mode;
  if (choice.guessed) print(choice.why);
  const std::vector<DifferingRange> ranges = differing_ranges(expected.image, found.image);
  print(difference_count_text(ranges));
  print(bit_direction_text(bit_directions(expected.image, found.image)));
  for (const std::string& line : paths.list ? byte_difference_lines(expected.image, found.image, mode)
                                            : range_lines(ranges, ranges_shown)) {
    print(line);
  }
  for (const LeadDifference& lead : lead_differences(expected.image, found.image, mode)) {
    print("offset " + std::to_string(lead.offset) + " (lead byte): expected " + hex_byte(lead.expected) +
          ", found " + hex_byte(lead.found));
  }
  for (const LaneDifference& lane : lane_differences(expected.image, found.image, mode)) {
    print(lane_difference_text(lane));
  }
  print(chip_verdict(expected.image, found.image));
  return different;
}

int cmp_steps(const CmpPaths& paths, const StandardStreams& streams) {
  std::vector<Operand> operands(paths.operands.size());
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (!load(paths.operands[i], &operands[i])) return trouble;
  }
  // An LPC data file is what is expected, in either place: the other
  // operand is the chip.
  const bool swapped = operands.size() == 2 && !operands[0].mode && operands[1].mode;
  if (swapped) std::swap(operands[0], operands[1]);
  for (std::size_t i = 0; i < operands.size(); ++i) {
    std::span<const std::uint8_t> other;
    if (operands.size() == 2 && operands[1 - i].image.size() == image_size) other = operands[1 - i].image;
    if (!take_wide_read(&operands[i], other)) return trouble;
  }
  int status = same;
  if (operands.size() == 1) {
    status = summarise(operands[0], paths.mode);
  } else {
    status = compare(operands[0], operands[1], paths, swapped);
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
