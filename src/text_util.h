// Small text helpers shared by the configuration reader and the report.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace bitloom {

/// A text in one buffer that moves with its owner, so views into it stay
/// valid wherever the owner goes.
struct TextBuffer {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

/// A copy of `text` in a buffer of its own; false when memory runs out.
bool copy_text(std::string_view text, TextBuffer* out);

/// True for the two characters that count as blanks in the LPC data file.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

/// `text` without blanks at either end.
std::string_view trim_blanks(std::string_view text);

/// `text` with ASCII letters in lower case; other bytes are kept as they are.
std::string to_lower(std::string_view text);

/// `text` in single quotes, fit for a one-line message: control bytes and
/// non-ASCII bytes are escaped, and text longer than `max_len` is cut with "...".
std::string quote(std::string_view text, std::size_t max_len = 60);

}  // namespace bitloom
