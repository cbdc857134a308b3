// Small text helpers shared by the configuration reader and the report, and
// the buffer that holds a whole file's text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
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

/// A blank or a line break: what separates items inside a value.
inline bool is_blank_or_break(char c) { return is_blank(c) || c == '\n'; }

/// The length of the first line of `text`, without its line end; `next` is
/// set to where the line after it starts. LF, CRLF and a lone CR (as old Mac
/// editors write) each end a line; the last line may have no end.
inline std::size_t line_length(std::string_view text, std::size_t* next) {
  // memchr reads many bytes a step, a loop over the bytes one: on a large
  // file this search is most of the run. It looks for the LF, then for a CR
  // before it, within a window that doubles, so that a file of lone CRs
  // isn't searched to its end for an LF on every line.
  std::size_t end = text.size();
  for (std::size_t from = 0, window = 256; from < text.size(); from += window, window *= 2) {
    const char* const start = text.data() + from;
    const std::size_t size = std::min(window, text.size() - from);
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', size));
    const char* const stop = lf != nullptr ? lf : start + size;
    const auto* cr =
        static_cast<const char*>(std::memchr(start, '\r', static_cast<std::size_t>(stop - start)));
    if (cr != nullptr || lf != nullptr) {
      end = static_cast<std::size_t>((cr != nullptr ? cr : lf) - text.data());
      break;
    }
  }
  *next = end == text.size()
              ? end
              : end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') + 1;
  return end;
}

/// `text` without blanks at either end.
std::string_view trim_blanks(std::string_view text);

/// `text` with ASCII letters in lower case; other bytes are kept as they are.
std::string to_lower(std::string_view text);

/// Compares like <=> on the texts with ASCII letters in lower case.
int compare_without_case(std::string_view a, std::string_view b);

/// The most bytes of one name or value that a message shows: a longer one
/// is cut there, so that one name in a file can't fill the terminal, and
/// its whole size is given, so that the user can tell what was cut.
inline constexpr std::size_t max_quoted = 60;

/// What follows a name or value cut to fit a message: " (5000000 bytes long)".
std::string cut_size(std::size_t size);

/// `text` in single quotes, fit for a one-line message: control bytes and
/// non-ASCII bytes are escaped, and text longer than `max_len` is cut with
/// "..." and followed by cut_size().
std::string quote(std::string_view text, std::size_t max_len = max_quoted);

/// `raw` with bytes below 0x20 and 0x7F written as \xNN, and, when
/// `backslash_too`, a backslash as \\ so that no escape can be mistaken for
/// the text; every other byte is kept.
std::string escape_control_bytes(std::string_view raw, bool backslash_too);

/// A file's path fit for one line of a message: bytes below 0x20 and 0x7F
/// are written as \xNN, and every other byte is kept, so UTF-8 names show as
/// they are. It is never cut: the user must be able to tell the file.
std::string escape_path(std::string_view path);

/// escape_path() in single quotes, as paths stand in messages.
std::string quote_path(std::string_view path);

}  // namespace bitloom
