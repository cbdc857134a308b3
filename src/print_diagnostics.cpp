#include "print_diagnostics.h"

#include <cstdio>
#include <string>

#include "files/standard_output.h"

namespace bitloom {

void print_diagnostics(std::string_view file, Diagnostics* diagnostics, std::size_t* printed, bool last) {
  note_unshown_warnings(diagnostics);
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
