// How the reader takes one line of an LPC data file, apart from what came
// before it but the value that may go on. The reader builds sections and
// keys on it; the test of whether a file is an LPC data file finds its
// [Main] header by it, so that the two can't disagree.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/text_util.h"

namespace bitloom {

enum class LineKind {
  blank,
  remark,        ///< '#' or ';' first
  continuation,  ///< indented deeper than the key whose value is open
  header,        ///< '[' first, and a ']' after at least one character
  key,           ///< a name before the first '=' or ':'
  other,         ///< none of these: a fault, if the reader meets it
};

struct LineShape {
  LineKind kind = LineKind::blank;
  std::size_t indent = 0;  ///< blanks before the first character
  std::string_view body;   ///< the line without the blanks around it
  /// For a header, where its ']' stands in `body`; for any other line
  /// beginning with '[', that of its first ']' after the '[', or npos.
  std::size_t close = std::string_view::npos;
  std::size_t sign = std::string_view::npos;  ///< for a key, where its '=' or ':' stands in `body`
};

/// Classifies one line, in this order: blank, remark, continuation, header,
/// key. `value_indent` is the indentation of the key whose value may go
/// on, or npos when none may.
inline LineShape classify_line(std::string_view line, std::size_t value_indent) {
  LineShape shape;
  while (shape.indent < line.size() && is_blank(line[shape.indent])) ++shape.indent;
  if (shape.indent == line.size()) return shape;
  if (line[shape.indent] == '#' || line[shape.indent] == ';') {
    shape.kind = LineKind::remark;
    return shape;
  }
  shape.body = trim_blanks(line);
  if (value_indent != std::string_view::npos && shape.indent > value_indent) {
    shape.kind = LineKind::continuation;
    return shape;
  }
  if (shape.body.front() == '[') {
    shape.close = shape.body.find(']', 1);
    if (shape.close != std::string_view::npos && shape.close > 1) {
      shape.kind = LineKind::header;
      return shape;
    }
  }
  // The body begins with its first non-blank, so a sign past its start has
  // a name before it.
  shape.sign = shape.body.find_first_of("=:");
  shape.kind = shape.sign != std::string_view::npos && shape.sign > 0 ? LineKind::key : LineKind::other;
  return shape;
}

/// The name a header line gives, between its brackets as written.
inline std::string_view bracketed_name(const LineShape& shape) {
  return shape.body.substr(1, shape.close - 1);
}

}  // namespace bitloom
