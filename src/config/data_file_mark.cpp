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

}  // namespace bitloom
