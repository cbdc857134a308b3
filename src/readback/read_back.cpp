#include "readback/read_back.h"

#include <algorithm>

#include "core/hex_text.h"
#include "core/rom_layout.h"
#include "readback/wide_read.h"

namespace bitloom {
namespace {

// Programmer software saves a chip at the base address it sits at in the
// device's memory map, always a multiple of the chip's size.
constexpr std::size_t window_step = image_size;

bool read_records(std::string_view text, const std::string& name, ReadBack* read, ReadBackError* err) {
  const RecordFormat format = hex_record_kind(text);
  const std::string format_name = record_format_name(format);
  RecordImage records;
  if (!read_hex_records(text, format, &records, &err->record)) {
    err->in_record = true;
    err->message = "the " + format_name + " file can't be read";
    return false;
  }
  // The highest address written is the last of `bytes` when they reach
  // past a 2716's end. The lowest is the first written, which the reader
  // gives as its first gap when that isn't 0; else it is taken as the
  // first byte other than 0xFF, since a gap reads 0xFF: records of 0xFF
  // alone below it can't be told from a gap.
  const std::vector<std::uint8_t>& bytes = records.bytes;
  const std::size_t last = bytes.size() > image_size ? bytes.size() - 1 : image_size - 1;
  std::size_t first = 0;
  if (records.first_gap == 0) {
    const auto data =
        std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != erased_byte; });
    first = data == bytes.end() ? last : static_cast<std::size_t>(data - bytes.begin());
  }
  const std::size_t base = first / window_step * window_step;
  const std::size_t size = last - base < image_size ? image_size : wide_read_size;
  if (last - base >= wide_read_size || records.written > size) {
    err->message = "its " + format_name + " records start at " + hex_address(first) + " and end at " +
                   hex_address(last) + "; a read-back fills " + std::to_string(image_size) + " bytes (or " +
                   std::to_string(wide_read_size) + " as a 2732's read) from a multiple of " +
                   hex_address(window_step);
    return false;
  }
  read->bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(base),
                     bytes.begin() + static_cast<std::ptrdiff_t>(std::min(base + size, bytes.size())));
  read->bytes.resize(size, erased_byte);
  if (base != 0) {
    read->notes.push_back(name + ": its " + format_name + " records fill " + hex_address(base) + " to " +
                          hex_address(base + size - 1) + ", saved at base address " + hex_address(base) +
                          "; read as the chip's " + hex_address(0) + " to " + hex_address(size - 1));
  }
  // A gap may be what explains a difference: the chip's bytes there were
  // never in the file. The reader counts its gaps from address 0, so the
  // first is known only for a window there.
  if (records.written < size) {
    const std::size_t gap = size - records.written;
    read->notes.push_back(name + ": no record writes " + std::to_string(gap) + " of its " +
                          std::to_string(size) + " bytes" +
                          (base == 0 ? ", the first at " + hex_address(records.first_gap) : "") +
                          "; they read as 0xFF, as an erased chip's");
  }
  return true;
}

}  // namespace

bool read_back(std::string_view text, const std::string& name, ReadBack* read, ReadBackError* err) {
  read->bytes.clear();
  read->notes.clear();
  if (hex_record_kind(text) != RecordFormat::none) return read_records(text, name, read, err);
  if (text.size() != image_size && text.size() != wide_read_size) {
    err->message = "holds " + std::to_string(text.size()) + " bytes; a ROM image holds exactly " +
                   std::to_string(image_size);
    return false;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  read->bytes.assign(bytes, bytes + text.size());
  return true;
}

bool narrow_wide_read(ReadBack* read, const std::string& name, std::span<const std::uint8_t> other,
                      std::string* err) {
  if (read->bytes.size() != wide_read_size) return true;
  std::string why;
  if (!first_half_stands_for_chip(read->bytes, other, &why)) {
    *err = "holds " + std::to_string(wide_read_size) + " bytes, " + why;
    return false;
  }
  read->notes.push_back(name + " holds " + std::to_string(wide_read_size) + " bytes, " + why);
  read->bytes.resize(image_size);
  return true;
}

}  // namespace bitloom
