#include "readback/hex_records.h"

#include <algorithm>
#include <span>

#include "core/hex_text.h"
#include "core/rom_layout.h"
#include "core/text_util.h"

namespace bitloom {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool all_hex(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) { return hex_value(c) >= 0; });
}

// How many of a file's first lines that aren't blank tell whether a first
// line that begins as a record but holds a bad character is one.
constexpr std::size_t records_looked_at = 16;

// The format whose lead `line` begins with, when it is as long as the
// shortest record of it (":00000001FF", "S0030000FC"), or none.
RecordFormat lead_format(std::string_view line) {
  if (line.size() >= 11 && line[0] == ':') return RecordFormat::intel_hex;
  if (line.size() >= 10 && line[0] == 'S' && line[1] >= '0' && line[1] <= '9') return RecordFormat::s_record;
  return RecordFormat::none;
}

// Whether `line` is a record of `format` as far as its characters go: its
// lead, then hex digits alone.
bool is_record_line(std::string_view line, RecordFormat format) {
  const std::size_t lead = format == RecordFormat::intel_hex ? 1 : 2;
  return format != RecordFormat::none && lead_format(line) == format && all_hex(line.substr(lead));
}

// The first line of `text` that isn't blank, without its blanks.
std::string_view first_line(std::string_view text) {
  while (!text.empty()) {
    std::size_t next = 0;
    const std::string_view line = trim_blanks(text.substr(0, line_length(text, &next)));
    if (!line.empty()) return line;
    text.remove_prefix(next);
  }
  return {};
}

// One record's line: its text without blanks, and where that begins.
struct RecordLine {
  std::string_view text;
  std::size_t number = 0;
  std::size_t column = 0;
};

bool fail(RecordError* err, std::size_t line, std::size_t column, std::string message) {
  *err = RecordError{line, column, std::move(message)};
  return false;
}

// The bytes of the hex digits after a record's lead, `lead` characters.
bool decode(const RecordLine& line, std::size_t lead, std::vector<std::uint8_t>* bytes, RecordError* err) {
  const std::string_view digits = line.text.substr(lead);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (hex_value(digits[i]) < 0) {
      return fail(err, line.number, line.column + lead + i,
                  quote(digits.substr(i, 1)) + " is no hex digit; a record holds nothing else after its " +
                      quote(line.text.substr(0, lead)));
    }
  }
  if (digits.size() % 2 != 0) {
    return fail(err, line.number, line.column,
                "the record has an odd number of hex digits (" + std::to_string(digits.size()) +
                    "); it may be cut short: save the read-back again");
  }
  bytes->clear();
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes->push_back(static_cast<std::uint8_t>(hex_value(digits[i]) * 16 + hex_value(digits[i + 1])));
  }
  return true;
}

// Checks a record's first byte, its length (Intel HEX) or count
// (S-record), against the length of its line, before anything else of it
// is decoded or read: a line of any length costs no more than its first
// digits. `lead` characters stand before it. A line too short for a record,
// or whose digits are odd in number or not hex, is left to the checks
// that name what is wrong with it.
bool length_fits(const RecordLine& line, RecordFormat format, RecordError* err) {
  const bool intel = format == RecordFormat::intel_hex;
  const std::string_view digits = line.text.substr(intel ? 1 : 2);
  const std::size_t held = digits.size() / 2;  // bytes, the first and the checksum among them
  if (held < (intel ? 5 : 2) || digits.size() % 2 != 0 || hex_value(digits[0]) < 0 ||
      hex_value(digits[1]) < 0) {
    return true;
  }
  const auto first = static_cast<std::size_t>(hex_value(digits[0]) * 16 + hex_value(digits[1]));
  if (intel && held != first + 5) {
    return fail(err, line.number, line.column + 1,
                "the length byte says " + std::to_string(first) + " data bytes, but the record holds " +
                    std::to_string(held - 5) + "; it may be cut short: save the read-back again");
  }
  if (!intel && held != first + 1) {
    return fail(err, line.number, line.column + 2,
                "the count byte says " + std::to_string(first) + " bytes follow it, but " +
                    std::to_string(held - 1) + " do; it may be cut short: save the read-back again");
  }
  return true;
}

// Where the checksum's digits stand: the record's last two.
std::size_t checksum_column(const RecordLine& line) { return line.column + line.text.size() - 2; }

bool wrong_checksum(RecordError* err, const RecordLine& line, std::uint8_t written, std::uint8_t needed) {
  return fail(err, line.number, checksum_column(line),
              "checksum " + hex_byte(written) + " is wrong: the record's bytes need " + hex_byte(needed) +
                  "; the file is damaged: save or read the chip again");
}

// The image being filled, and the line that wrote each address, so that
// a second write can name the first.
struct Filling {
  RecordImage* image;
  std::vector<std::uint32_t> writer;  // per address: the line, 0 for none
  std::size_t end = 0;                // past the highest address written
};

bool put(Filling& f, const RecordLine& line, std::size_t address, std::span<const std::uint8_t> data,
         RecordError* err) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::size_t at = address + i;
    if (at > max_record_address) {
      return fail(err, line.number, line.column,
                  "the record writes address " + hex_address(at) + ", past " +
                      hex_address(max_record_address) +
                      ", the end of any read-back this reads; a 2716 ends at " + hex_address(image_size - 1));
    }
    if (f.writer[at] != 0) {
      return fail(err, line.number, line.column,
                  "address " + hex_address(at) + " is written a second time; line " +
                      std::to_string(f.writer[at]) +
                      " writes it first, and a read-back writes each address once");
    }
    f.writer[at] = static_cast<std::uint32_t>(line.number);
    f.image->bytes[at] = data[i];
    ++f.image->written;
    f.end = std::max(f.end, at + 1);
  }
  return true;
}

bool after_end(RecordError* err, const RecordLine& line, std::size_t end_line) {
  return fail(err, line.number, line.column,
              "a record after the end record of line " + std::to_string(end_line) +
                  "; is the file two read-backs joined?");
}

bool read_intel_line(Filling& f, const RecordLine& line, std::size_t* base, std::size_t* end_line,
                     RecordError* err) {
  if (line.text[0] != ':') {
    return fail(
        err, line.number, line.column,
        quote(line.text) + " is no Intel HEX record: each line of the file is one, beginning with ':'");
  }
  // :LLAAAATT, the data, CC
  if (!length_fits(line, RecordFormat::intel_hex, err)) return false;
  std::vector<std::uint8_t> bytes;
  if (!decode(line, 1, &bytes, err)) return false;
  if (bytes.size() < 5) {
    return fail(err, line.number, line.column,
                "the record is too short: it needs a length, an address, a type and a checksum, as in "
                ":00000001FF");
  }
  const std::size_t length = bytes[0];  // as length_fits found it to match
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
  const auto needed = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
  if (bytes.back() != needed) return wrong_checksum(err, line, bytes.back(), needed);

  const std::size_t offset = std::size_t{bytes[1]} << 8 | bytes[2];
  const std::span<const std::uint8_t> data(bytes.data() + 4, length);
  const unsigned type = bytes[3];
  const auto needs_length = [&](std::size_t want, const char* what) {
    return length == want ||
           fail(err, line.number, line.column + 1,
                std::string("a record of type ") + hex_byte(static_cast<std::uint8_t>(type)) + " (" + what +
                    ") holds " + std::to_string(want) + " data bytes, not " + std::to_string(length));
  };
  switch (type) {
    case 0x00:
      return put(f, line, *base + offset, data, err);
    case 0x01:
      *end_line = line.number;
      return needs_length(0, "end of file");
    case 0x02:  // extended segment address: a paragraph, 16 bytes
      if (!needs_length(2, "segment address")) return false;
      *base = (std::size_t{data[0]} << 8 | data[1]) << 4;
      return true;
    case 0x04:  // extended linear address: the upper 16 bits
      if (!needs_length(2, "linear address")) return false;
      *base = (std::size_t{data[0]} << 8 | data[1]) << 16;
      return true;
    case 0x03:  // where a program starts: nothing of the image
    case 0x05:
      return needs_length(4, "start address");
    default:
      return fail(err, line.number, line.column + 7,
                  "record type " + hex_byte(static_cast<std::uint8_t>(type)) +
                      " is none of Intel HEX's, 0x00 to 0x05");
  }
}

// S0 to S9: how many address bytes follow the count; S4 is none in use.
constexpr std::size_t s_address_bytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

bool read_s_line(Filling& f, const RecordLine& line, std::size_t* data_records, std::size_t* end_line,
                 RecordError* err) {
  if (line.text.size() < 2 || line.text[0] != 'S' || line.text[1] < '0' || line.text[1] > '9') {
    return fail(err, line.number, line.column,
                quote(line.text) +
                    " is no S-record: each line of the file is one, beginning with S and its type, S0 to S9");
  }
  const auto type = static_cast<std::size_t>(line.text[1] - '0');
  if (type == 4) {
    return fail(err, line.number, line.column, "S4 is no record type in use: they are S0 to S3 and S5 to S9");
  }
  // SnCC, the address, the data, SS
  if (!length_fits(line, RecordFormat::s_record, err)) return false;
  std::vector<std::uint8_t> bytes;
  if (!decode(line, 2, &bytes, err)) return false;
  const std::size_t address_bytes = s_address_bytes[type];
  if (bytes.size() < 2 + address_bytes) {
    return fail(err, line.number, line.column,
                "the record is too short: an S" + std::to_string(type) + " record needs a count, " +
                    std::to_string(address_bytes) + " address bytes and a checksum");
  }
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
  const auto needed = static_cast<std::uint8_t>(~sum & 0xFF);
  if (bytes.back() != needed) return wrong_checksum(err, line, bytes.back(), needed);

  std::size_t address = 0;
  for (std::size_t i = 0; i < address_bytes; ++i) address = address << 8 | bytes[1 + i];
  const std::span<const std::uint8_t> data(bytes.data() + 1 + address_bytes,
                                           bytes.size() - 2 - address_bytes);
  switch (type) {
    case 1:
    case 2:
    case 3:
      ++*data_records;
      return put(f, line, address, data, err);
    case 5:
    case 6:
      // The count of data records so far: one missing shows a file cut
      // short or joined.
      if (address == *data_records) return true;
      return fail(err, line.number, line.column + 4,
                  "the count record says " + std::to_string(address) + " data records, but " +
                      std::to_string(*data_records) + " come before it; save the read-back again");
    case 7:
    case 8:
    case 9:
      *end_line = line.number;
      return true;
    default:  // S0, the header: a name, nothing of the image
      return true;
  }
}

}  // namespace

RecordFormat hex_record_kind(std::string_view text) {
  const std::string_view first = first_line(text);
  const RecordFormat format = lead_format(first);
  if (format == RecordFormat::none || is_record_line(first, format)) return format;
  // A first record with a bad character still begins a record file when
  // at least half of the first lines, that one among them, are records of
  // its format: the fault is then the reader's to name at its line, as one
  // on any later line is.
  std::size_t lines = 0;
  std::size_t records = 0;
  while (!text.empty() && lines < records_looked_at) {
    std::size_t next = 0;
    const std::string_view line = trim_blanks(text.substr(0, line_length(text, &next)));
    text.remove_prefix(next);
    if (line.empty()) continue;
    ++lines;
    if (is_record_line(line, format)) ++records;
  }
  return records > 0 && 2 * records >= lines ? format : RecordFormat::none;
}

const char* record_format_name(RecordFormat format) {
  switch (format) {
    case RecordFormat::intel_hex:
      return "Intel HEX";
    case RecordFormat::s_record:
      return "Motorola S-record";
    case RecordFormat::none:
      break;
  }
  return "";
}

bool read_hex_records(std::string_view text, RecordFormat format, RecordImage* image, RecordError* err) {
  if (format == RecordFormat::none) return fail(err, 1, 1, "the file is neither Intel HEX nor S-records");
  image->bytes.assign(max_record_address + 1, erased_byte);
  image->written = 0;
  Filling f{image, std::vector<std::uint32_t>(max_record_address + 1, 0)};
  std::size_t base = 0;          // Intel HEX: set by a segment or linear address record
  std::size_t data_records = 0;  // S-record: for the count record
  std::size_t end_line = 0;      // the end record's, once it is read
  std::size_t last_line = 0;
  for (std::size_t number = 1; !text.empty(); ++number) {
    std::size_t next = 0;
    const std::string_view whole = text.substr(0, line_length(text, &next));
    text.remove_prefix(next);
    const std::string_view body = trim_blanks(whole);
    if (body.empty()) continue;
    const RecordLine line{body, number, static_cast<std::size_t>(body.data() - whole.data()) + 1};
    if (end_line != 0) return after_end(err, line, end_line);
    last_line = number;
    const bool read = format == RecordFormat::intel_hex ? read_intel_line(f, line, &base, &end_line, err)
                                                        : read_s_line(f, line, &data_records, &end_line, err);
    if (!read) return false;
  }
  // Every Intel HEX writer ends with the end-of-file record, so a file
  // without it has lost its tail; srec_cat writes no S9 unless told to.
  if (format == RecordFormat::intel_hex && end_line == 0) {
    return fail(err, last_line, 1,
                "the file ends here without the end-of-file record (:00000001FF); it may be cut short: "
                "save the read-back again");
  }
  image->bytes.resize(std::max(f.end, image_size));
  const auto gap =
      std::find(f.writer.begin(), f.writer.begin() + static_cast<std::ptrdiff_t>(image->bytes.size()), 0u);
  image->first_gap = static_cast<std::size_t>(gap - f.writer.begin());
  return true;
}

}  // namespace bitloom
