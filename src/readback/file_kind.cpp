#include "readback/file_kind.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "config/utf16.h"
#include "readback/hex_records.h"
#include "config/ini_reader.h"
#include "config/line_kind.h"
#include "core/hex_text.h"
#include "core/rom_layout.h"
#include "core/text_util.h"

namespace bitloom {
namespace {

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
// "[Main]" in UTF-16: from '[' to ']' the bytes are the same in either byte
// order, so one pattern finds both, in a file whose first bytes don't show
// it for UTF-16.
constexpr std::string_view utf16_main("[\0M\0a\0i\0n\0]", 11);

// The little the reader remembers from line to line that decides how it
// takes the next: whether a section has begun, and how deep the key whose
// value may go on is indented.
struct LineState {
  bool in_section = false;
  std::size_t value_indent = std::string_view::npos;
};

// True when the reader would take `line` for a header naming Main, in any
// case and spacing.
bool names_main(LineState* state, std::string_view line) {
  const LineShape shape = classify_line(line, state->value_indent);
  switch (shape.kind) {
    case LineKind::blank:
    case LineKind::remark:
    case LineKind::continuation:
      return false;
    case LineKind::header:
      state->in_section = true;
      state->value_indent = std::string_view::npos;
      return compare_without_case(trim_blanks(bracketed_name(shape)), "Main") == 0;
    case LineKind::key:
      // Before any section the reader refuses a key, and no value opens.
      state->value_indent = state->in_section ? shape.indent : std::string_view::npos;
      return false;
    case LineKind::other:
      state->value_indent = std::string_view::npos;
      return false;
  }
  return false;
}

// True when `head`, the first bytes of a file of an image's size, begin as
// an image does: with 0xFF, which is never a byte of UTF-8, or one bit from
// it when offset 1024 holds a second bank's lead (a chip read with one bad
// bit in its lead byte). UTF-16's marks begin so too (0xFF 0xFE, 0xFE 0xFF),
// followed as a rule by an ASCII letter and its NUL.
bool begins_as_image(std::string_view head) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(head[at]); };
  if (byte(0) != bank_lead && !(one_bit_from_lead(byte(0)) && byte(second_bank_offset) == bank_lead)) {
    return false;
  }
  if (byte(0) == 0xFF && byte(1) == 0xFE && byte(3) == 0 && byte(2) < 0x80) return false;
  return !(byte(0) == 0xFE && byte(1) == 0xFF && byte(2) == 0 && byte(3) < 0x80);
}

// Fills `into` from `read` until it is full or the file ends; the count.
std::size_t fill(const ReadBytes& read, char* into, std::size_t room, bool* ended) {
  std::size_t held = 0;
  while (held < room) {
    std::size_t got = 0;
    if (!read(into + held, room - held, &got) || got == 0) {
      *ended = true;
      break;
    }
    held += got;
  }
  return held;
}

}  // namespace

FileKind file_kind(std::optional<std::uintmax_t> size, const ReadBytes& read) {
  if (size && *size > max_config_size) return FileKind::other;
  const std::unique_ptr<char[]> buffer(new char[file_kind_chunk]);
  bool ended = false;
  std::size_t held = fill(read, buffer.get(), file_kind_chunk, &ended);
  std::size_t total = held;
  const std::string_view head(buffer.get(), held);
  // An image that begins as UTF-16's mark does, with a letter beyond ASCII
  // after it, is text only when a Main header shows it to be.
  const bool image = ended && head.size() == image_size && begins_as_image(head);
  if (image && !head.starts_with("\xFF\xFE") && !head.starts_with("\xFE\xFF")) return FileKind::rom_image;
  const FileKind not_data = image                                         ? FileKind::rom_image
                            : hex_record_kind(head) != RecordFormat::none ? FileKind::records
                                                                          : FileKind::other;

  // A data file saved as UTF-16 is still one: its ASCII letters are read,
  // without the NUL beside each.
  const bool utf16 = utf16_kind(head) != nullptr;
  std::size_t start = 0;
  if (utf16 && (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))) start = 2;
  if (!utf16 && head.starts_with(utf8_mark)) start = utf8_mark.size();
  const auto drop_nuls = [&](std::size_t from) {
    if (utf16)
      held = static_cast<std::size_t>(std::remove(buffer.get() + from, buffer.get() + held, '\0') -
                                      buffer.get());
  };
  drop_nuls(start);

  LineState state;
  bool skipping = false;  // the rest of a line longer than a chunk
  for (;;) {
    std::string_view rest(buffer.get() + start, held - start);
    while (!rest.empty()) {
      std::size_t next = 0;
      const std::size_t length = line_length(rest, &next);
      if (next == length && !ended) break;  // the line may go on in the next chunk
      const bool was_skipping = std::exchange(skipping, false);
      const std::string_view line = rest.substr(0, length);
      if (!was_skipping &&
          (names_main(&state, line) || (!utf16 && line.find(utf16_main) != std::string_view::npos))) {
        return FileKind::lpc_data;
      }
      rest.remove_prefix(next);
    }
    if (ended || total >= max_config_size) return not_data;
    if (rest.size() == file_kind_chunk) {
      // A line as long as a chunk: it is taken by what it holds so far.
      if (!skipping && names_main(&state, rest)) return FileKind::lpc_data;
      skipping = true;
      rest = {};
    }
    std::copy(rest.begin(), rest.end(), buffer.get());
    held = rest.size();
    const std::size_t room = std::min(file_kind_chunk - held, max_config_size - total);
    const std::size_t got = fill(read, buffer.get() + held, room, &ended);
    total += got;
    start = 0;
    const std::size_t before = held;
    held += got;
    drop_nuls(before);
  }
}

FileKind file_kind(std::string_view text) {
  std::size_t offset = 0;
  return file_kind(text.size(), [&](char* into, std::size_t room, std::size_t* got) {
    *got = std::min(room, text.size() - offset);
    std::copy_n(text.data() + offset, *got, into);
    offset += *got;
    return true;
  });
}

bool looks_like_image(std::string_view text) {
  return text.size() == image_size && begins_as_image(text) && file_kind(text) == FileKind::rom_image;
}

std::string refusal_as_data_file(std::string_view text) {
  if (looks_like_image(text)) {
    const auto first = static_cast<std::uint8_t>(text[0]);
    const std::string lead = first == bank_lead ? hex_byte(first) : hex_byte(first) + ", one bit from 0xFF";
    return "the file is a ROM image (2048 bytes, the first " + lead +
           "), not an LPC data file; bitloom-unpack turns an image back into one";
  }
  if (const RecordFormat format = hex_record_kind(text); format != RecordFormat::none) {
    return std::string("the file is ") + record_format_name(format) +
           ", a ROM image written as records, not an LPC data file; bitloom-cmp compares it with an LPC data "
           "file as it stands";
  }
  return {};
}

}  // namespace bitloom
