// Digit list notation on arbitrary text. On success the item count must
// follow from the commas, and every low byte must agree with a second,
// independent reading of the item.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "config/digit_list.h"

using namespace bitloom;

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The low byte from the last few digits alone: 10^8, 16^2, 8^3 and 2^8 are
// all multiples of 256, so the digits before them can't change it.
int low_byte(std::string_view item) {
  bool negative = false;
  if (item[0] == '+' || item[0] == '-') {
    negative = item[0] == '-';
    item.remove_prefix(1);
  }
  int base = 10;
  std::size_t tail = 8;
  if (item.size() > 2 && item[0] == '0' && item[1] != '0') {
    const char p = static_cast<char>(item[1] | 0x20);
    base = p == 'x' ? 16 : p == 'o' ? 8 : 2;
    tail = p == 'x' ? 2 : p == 'o' ? 3 : 8;
    item.remove_prefix(2);
  }
  if (item.size() > tail) item = item.substr(item.size() - tail);
  const long value = std::stol(std::string(item), nullptr, base);
  const int low = static_cast<int>(value % 256);
  return negative ? (256 - low) % 256 : low;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DigitList list;
  ValueFault err;
  if (!parse_digit_list(text, &list, &err)) {
    if (err.reason.empty()) std::abort();
    return 0;
  }
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == '(' || text[begin] == ')')) ++begin;
  while (end > begin && (text[end - 1] == '(' || text[end - 1] == ')')) --end;
  const std::string_view body = text.substr(begin, end - begin);

  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  for (std::size_t comma; (comma = body.find(',', from)) != std::string_view::npos; from = comma + 1) {
    pieces.push_back(trim(body.substr(from, comma - from)));
  }
  pieces.push_back(trim(body.substr(from)));
  if (pieces.back().empty()) pieces.pop_back();  // empty text, or one trailing comma

  if (list.count != pieces.size() || list.bytes.size() != pieces.size()) std::abort();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (list.bytes[i] != low_byte(pieces[i])) std::abort();
  }
  return 0;
}
