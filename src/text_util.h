// Small text helpers shared by the configuration reader and the report.
#pragma once

#include <string>
#include <string_view>

namespace bitloom {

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
