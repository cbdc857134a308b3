// Reading a whole file into memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace bitloom {

/// The bytes of a file, in one buffer that moves with its owner, so views
/// into it stay valid wherever the owner goes.
struct FileText {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

/// A copy of `text` in a buffer of its own; false when memory runs out.
bool copy_text(std::string_view text, FileText* out);

/// Reads `fd` to its end. A file of more than `limit` bytes sets
/// `too_large` (after reading at most limit + 1 bytes) and returns false; so
/// does a read error or a lack of memory, with `reason` set.
bool read_all(int fd, std::size_t limit, FileText* out, bool* too_large, std::string* reason);

}  // namespace bitloom
