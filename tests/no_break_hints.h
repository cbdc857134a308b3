// The words a non-breaking space, copied from a PDF or a web page, is told
// wherever it stands: in an item, a key's name, a header or a line. Written
// out by hand, once for the tests that expect them.
#pragma once

#include <string>

namespace bitloom::testing {

inline const std::string no_break_hint =
    "'\\xC2\\xA0' is a non-breaking space (U+00A0), as text copied from a PDF or a web page has; type a "
    "plain space in its place";
inline const std::string narrow_no_break_hint =
    "'\\xE2\\x80\\xAF' is a narrow non-breaking space (U+202F), as text copied from a PDF or a web page "
    "has; type a plain space in its place";

// A section's, whose name is matched exactly: a plain space in its place
// would still be a slip, so the header is written out whole.
inline std::string section_no_break_hint(const std::string& header) {
  return "'\\xC2\\xA0' is a non-breaking space (U+00A0), as text copied from a PDF or a web page has; write "
         "the header as " +
         header;
}

}  // namespace bitloom::testing
