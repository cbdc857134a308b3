#include "config/data_file_mark.h"

#include "text_util.h"

namespace bitloom {

bool holds_main_line(std::string_view text) {
  constexpr std::string_view header = "[Main]";
  while (!text.empty()) {
    std::size_t next = 0;
    if (trim_blanks(text.substr(0, line_length(text, &next))) == header) return true;
    text.remove_prefix(next);
  }
  return false;
}

bool written_by_unpack(std::string_view text) {
  std::size_t next = 0;
  const std::string_view first = text.substr(0, line_length(text, &next));
  return first.starts_with("# Unpacked from ") && first.find(" by bitloom-unpack") != std::string_view::npos;
}

}  // namespace bitloom
