#include "config/utf16.h"

#include <cstddef>

namespace bitloom {

const char* utf16_kind(std::string_view text) {
  if (text.substr(0, 2) == "\xFF\xFE") return "little-endian, with a byte-order mark";
  if (text.substr(0, 2) == "\xFE\xFF") return "big-endian, with a byte-order mark";
  // ASCII in UTF-16 puts a NUL beside each letter: after it (little-endian)
  // or before it (big-endian). A letter beyond Latin-1, such as an en dash
  // in a remark, has no NUL, so half the code units are enough, as long as
  // no NUL stands on the other side.
  const std::string_view head = text.substr(0, 64);
  std::size_t nul_after = 0;   // code units that end in NUL
  std::size_t nul_before = 0;  // code units that begin with one
  bool nul_at_odd = false;
  bool nul_at_even = false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (head[i] != '\0') continue;
    if (i % 2 == 1) {
      nul_at_odd = true;
      ++nul_after;
    } else {
      nul_at_even = true;
      if (i + 1 < head.size()) ++nul_before;  // a whole code unit
    }
  }
  const std::size_t units = head.size() / 2;
  if (!nul_at_even && nul_after > 0 && 2 * nul_after >= units) return "little-endian, no byte-order mark";
  if (!nul_at_odd && nul_before > 0 && 2 * nul_before >= units) return "big-endian, no byte-order mark";
  return nullptr;
}

}  // namespace bitloom
