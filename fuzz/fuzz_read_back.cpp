// Arbitrary bytes as a file given to bitloom-cmp or bitloom-unpack: what
// kind of file it is, the record reader and the one loader behind it, and
// the text mark of a data file bitloom-unpack wrote. A read-back that is
// read must be 2048 bytes, or 4096 until narrowed to 2048; one that isn't
// must say why.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/unpack_mark.h"
#include "readback/file_kind.h"
#include "readback/hex_records.h"
#include "readback/read_back.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const FileKind kind = file_kind(text);
  const RecordFormat format = hex_record_kind(text);
  // A file whose first lines are records is taken for records unless it is
  // a data file; a 2048-byte image begins with 0xFF or one bit from it,
  // which no record line does.
  if (kind == FileKind::records && format == RecordFormat::none) std::abort();
  if (kind == FileKind::rom_image && format != RecordFormat::none) std::abort();

  RecordImage records;
  RecordError record_error;
  if (format != RecordFormat::none) {
    if (read_hex_records(text, format, &records, &record_error)) {
      if (records.bytes.size() < 2048 || records.written > records.bytes.size()) std::abort();
    } else if (record_error.message.empty() || record_error.line == 0) {
      std::abort();
    }
  }

  ReadBack back;
  ReadBackError error;
  if (read_back(text, "fuzz", &back, &error)) {
    if (back.bytes.size() != 2048 && back.bytes.size() != 4096) std::abort();
    std::string why;
    if (narrow_wide_read(&back, "fuzz", {}, &why)) {
      if (back.bytes.size() != 2048) std::abort();
    } else if (why.empty()) {
      std::abort();
    }
  } else if (error.message.empty()) {
    std::abort();
  }

  (void)written_by_unpack(text);
  (void)unpack_mark(text);
  return 0;
}
