/*
 * Copies, trims, compares and escapes text. Letter case is folded by hand for A to Z only, so the
 * locale has no say. quote() cuts first and then escapes byte by byte, while the path helpers
 * share one escaper that lets bytes from 0x80 up through.
 */
#include "core/text_util.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace bitloom {

bool copy_text(std::string_view text, TextBuffer* out) {
  // At least one byte is asked for, so an empty text still gets a buffer and null means only that
  // memory ran out.
  out->data.reset(new (std::nothrow) char[std::max<std::size_t>(text.size(), 1)]);
  if (!out->data) return false;
  std::copy(text.begin(), text.end(), out->data.get());
  out->size = text.size();
  return true;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string to_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

int compare_without_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  };
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = lower(a[i]);
    const unsigned char y = lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With the shared length equal, the shorter text comes first: "Bank" against "bank0" gives -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string cut_size(std::size_t size) { return " (" + std::to_string(size) + " bytes long)"; }

std::string quote(std::string_view text, std::size_t max_len) {
  const std::size_t size = text.size();
  const bool cut = size > max_len;
  // The limit counts bytes before escaping: 60 bytes of 0xFF still show as 240 characters.
  if (cut) text = text.substr(0, max_len);
  std::string quoted = "'";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      quoted += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Messages go to a terminal: never pass raw control or stray UTF-8 bytes.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  quoted += cut ? "...'" + cut_size(size) : "'";
  return quoted;
}

std::string escape_control_bytes(std::string_view raw, bool backslash_too) {
  std::string text;
  text.reserve(raw.size());
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (backslash_too && c == '\\') {
      text += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  return text;
}

// Backslashes stay single, so a path such as a\b reads as it was given.
std::string escape_path(std::string_view path) { return escape_control_bytes(path, false); }

std::string quote_path(std::string_view path) { return "'" + escape_path(path) + "'"; }

}  // namespace bitloom
