// Diagnostics about the LPC data file, in the form compilers use, so that
// editors, CI annotations and grep can read them: FILE:LINE:COLUMN: error: WHAT.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

enum class Severity { error, warning, note };

/// One diagnostic. A note belongs to the error or warning before it.
struct Diagnostic {
  Severity severity = Severity::error;
  std::size_t line = 0;    ///< from 1; 0 for the file as a whole
  std::size_t column = 0;  ///< from 1, in bytes (a tab is one)
  std::string message;
};

/// How many errors are shown; the rest are counted.
inline constexpr std::size_t max_shown_errors = 20;

/// A run's diagnostics in the order they were found. Errors beyond the
/// first max_shown_errors are only counted, and their notes dropped.
struct Diagnostics {
  std::vector<Diagnostic> shown;
  std::size_t errors = 0;
  bool dropping_notes = false;  ///< the last error or warning isn't shown
};

void add_error(Diagnostics* diagnostics, std::size_t line, std::size_t column, std::string message);
void add_warning(Diagnostics* diagnostics, std::size_t line, std::size_t column, std::string message);
/// Counts an error that isn't shown: past the first max_shown_errors.
void count_error(Diagnostics* diagnostics);
void add_note(Diagnostics* diagnostics, std::size_t line, std::size_t column, std::string message);

/// "FILE:LINE:COLUMN: error: WHAT", or "FILE: error: WHAT" without a line.
std::string diagnostic_line(std::string_view file, const Diagnostic& diagnostic);

/// The 1-based column of `at` in `text`: bytes since the line's start.
std::size_t column_in(std::string_view text, const char* at);

}  // namespace bitloom
