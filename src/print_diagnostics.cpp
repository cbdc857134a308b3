#include "print_diagnostics.h"

#include <cstdio>
#include <string>

#include "files/standard_output.h"

namespace bitloom {

void print_diagnostics(std::string_view file, Diagnostics* diagnostics, std::size_t* printed, bool last) {
  note_unshown_warnings(diagnostics);
  // Standard output is buffered when it is a pipe or a file: the report
  // lines made so far go out first, so that a log of both streams reads in
  // the order the run made them.
  if (*printed < diagnostics->shown.size() || (last && diagnostics->errors > max_shown_errors)) {
    std::fflush(stdout);
  }
  for (; *printed < diagnostics->shown.size(); ++*printed) {
    print_formatted(stderr, "%s\n", diagnostic_line(file, diagnostics->shown[*printed]).c_str());
  }
  if (last && diagnostics->errors > max_shown_errors) {
    const std::size_t more = diagnostics->errors - max_shown_errors;
    print_formatted(
        stderr, "%s\n",
        diagnostic_line(file, {Severity::note, 0, 0,
                               std::to_string(more) + " more error" + (more == 1 ? "" : "s") +
                                   " not shown; " + std::to_string(diagnostics->errors) + " in all"})
            .c_str());
  }
}

}  // namespace bitloom
