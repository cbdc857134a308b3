#include "unpack.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "config/diagnostics.h"
#include "config/unpack_mark.h"
#include "readback/file_kind.h"
#include "config/lpc_config.h"
#include "config/lpc_writer.h"
#include "files/standard_output.h"
#include "files/read_all.h"
#include "files/read_source.h"
#include "files/replace_file.h"
#include "image/checksums.h"
#include "image/chip_contents.h"
#include "core/hex_text.h"
#include "image/pack.h"
#include "image/pack_guess.h"
#include "readback/read_back.h"
#include "core/text_util.h"

namespace bitloom {
namespace {

int fail(const std::string& message) {
  print_formatted(stderr, "bitloom-unpack: error: %s\n", message.c_str());
  return 1;
}

// The steps of a run, in order; each either succeeds or ends the run.
int unpack_steps(const UnpackPaths& paths, const StandardStreams& streams) {
  // A read-back is read whole, as bitloom-cmp reads it: a binary, a
  // 2732's read, Intel HEX or S-records, through the one loader.
  TextBuffer file;
  std::string reason;
  const ReadResult read = read_all(paths.input.fd, max_read_back_size, &file, &reason);
  if (read == ReadResult::failed) {
    return fail("cannot read " + quote_path(paths.input_path) + ": " + reason);
  }
  const bool too_large = read == ReadResult::too_large;
  // An LPC data file given in error is named for what it is. A file
  // refused by its size alone is looked into from its start; what was
  // read of any other is all there is to go by.
  std::uintmax_t size = 0;
  const bool sized = too_large && file.size == 0 && declared_size(paths.input.fd, &size);
  const FileKind kind = sized ? file_kind(size, bytes_of(paths.input.fd)) : file_kind(file.view());
  if (too_large || kind == FileKind::lpc_data) {
    const std::string held = !too_large ? std::to_string(file.size)
                             : sized    ? std::to_string(size)
                                        : "more than " + std::to_string(max_read_back_size);
    return fail(
        quote_path(paths.input_path) + " holds " + held + " bytes; a ROM image holds exactly " +
        std::to_string(image_size) +
        (kind == FileKind::lpc_data ? "; this is an LPC data file, which bitloom packs into one" : ""));
  }
  ReadBack back;
  ReadBackError fault;
  const std::string name = escape_path(paths.input_path);
  if (!read_back(file.view(), name, &back, &fault)) {
    if (fault.in_record) {
      const RecordError& at = fault.record;
      print_formatted(
          stderr, "%s\n",
          diagnostic_line(paths.input_path, {Severity::error, at.line, at.column, at.message}).c_str());
    }
    return fail(quote_path(paths.input_path) + (fault.in_record ? ": " : " ") + fault.message);
  }
  if (!narrow_wide_read(&back, name, {}, &reason)) return fail(quote_path(paths.input_path) + " " + reason);
  for (const std::string& note : back.notes) print_formatted(stderr, "bitloom-unpack: %s\n", note.c_str());
  const std::span<const std::uint8_t> rom(back.bytes);

  PackMode mode;
  if (paths.mode) {
    mode = *paths.mode;
  } else {
    std::string why;
    mode = guess_pack_mode(rom, &why);
    print_formatted(stderr, "bitloom-unpack: %s\n", pack_guess_note(why).c_str());
  }

  // A blank chip unpacks to empty digits; a read of 0x00 and a file that
  // is no image are refused, as bitloom-cmp judges them.
  const ContentsJudgement judgement = judge_contents(rom, mode);
  if (judgement.contents == ChipContents::zeros)
    return fail(quote_path(paths.input_path) + " " + judgement.why);
  if (judgement.contents == ChipContents::not_image) return fail(judgement.why);

  std::map<std::string, BankBytes> bank_data;
  for (std::size_t b = 0; b < mode.banks.size(); ++b) {
    const std::size_t offset = bank_offset(b, mode.bank_len);
    const std::span<const std::uint8_t> bank = rom.subspan(offset, bank_image_size(mode.bank_len));
    // A lead byte with one bad bit costs no digit: they are all read.
    if (one_bit_from_lead(bank[0])) {
      print_formatted(
          stderr,
          "bitloom-unpack: warning: %s at offset %zu begins with %s, not %s: one bit is off, as a "
          "bad bit of the chip reads; its digits are read all the same\n",
          mode.banks[b].c_str(), offset, hex_byte(bank[0]).c_str(), hex_byte(bank_lead).c_str());
    }
    bank_data[mode.banks[b]] = unpack_bank(bank, mode.bank_len);
  }

  // The checksums follow the remark that names the image, so that the file
  // can be matched with what a programmer shows for the chip; the text mark
  // follows them, so that a later run knows whether the user changed it.
  std::string text = lpc_data_text(bank_data, mode, paths.input_path);
  text.insert(text.find('\n') + 1, "# " + checksum_text(checksums_of(rom)) + "\n");
  if (paths.output_path.empty()) {
    text = with_unpack_mark(std::move(text), standard_output_line_end());
    const int error = write_standard_output(text, streams);
    return error == 0 ? 0 : fail(std::string("cannot write to standard output: ") + std::strerror(error));
  }
  text = with_unpack_mark(std::move(text));
  std::vector<std::string> lost;
  if (!replace_file(paths.output, text, &reason, &lost, paths.output_seen ? &*paths.output_seen : nullptr)) {
    return fail("cannot write " + quote_path(paths.output_path) + ": " + reason);
  }
  for (const std::string& what : lost) {
    print_formatted(stderr, "bitloom-unpack: warning: %s lost %s\n", quote_path(paths.output_path).c_str(),
                    what.c_str());
  }
  return 0;
}

}  // namespace

int run_unpack(const UnpackPaths& paths, const StandardStreams& streams) {
  try {
    return unpack_steps(paths, streams);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
}

}  // namespace bitloom
