// Diagnostics about the LPC data file, in the form compilers use, so that
// editors, CI annotations and grep can read them: FILE:LINE:COLUMN: error: WHAT.
#pragma once

#include <array>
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

/// What a warning is about. One cause can repeat without end (a file of a
/// million headers with text after them), so each kind is shown up to
/// max_shown_warnings times and then counted; lost data is always shown,
/// since it comes at most once of each kind per digit.
enum class WarningKind {
  text_after_header,
  section_near_miss,
  key_near_miss,
  pack_remark,
  pack_word,
  lost_data,
};
inline constexpr std::size_t warning_kinds = 6;

/// How many warnings of one kind are shown; the rest are counted.
inline constexpr std::size_t max_shown_warnings = 20;

/// A run's diagnostics in the order they were found. Errors beyond the
/// first max_shown_errors are only counted, and their notes dropped; so are
/// warnings of one kind beyond the first max_shown_warnings.
struct Diagnostics {
  std::vector<Diagnostic> shown;
  std::size_t errors = 0;
  std::array<std::size_t, warning_kinds> warnings{};  ///< by kind, shown or not
  std::array<std::size_t, warning_kinds> noted{};     ///< of those not shown, how many a note has counted
  bool dropping_notes = false;                        ///< the last error or warning isn't shown
};

void add_error(Diagnostics* diagnostics, std::size_t line, std::size_t column, std::string message);
/// Whether the next warning of `kind` is shown, so that one that isn't
/// needs no message made: count_warning counts it instead.
bool shows_warning(const Diagnostics* diagnostics, WarningKind kind);
void add_warning(Diagnostics* diagnostics, WarningKind kind, std::size_t line, std::size_t column,
                 std::string message);
void count_warning(Diagnostics* diagnostics, WarningKind kind);
/// Adds a note with the count for each kind of warning that has some not
/// shown and not yet counted: once all of a kind are in, one note follows them.
void note_unshown_warnings(Diagnostics* diagnostics);
/// Counts an error that isn't shown: past the first max_shown_errors.
void count_error(Diagnostics* diagnostics);
void add_note(Diagnostics* diagnostics, std::size_t line, std::size_t column, std::string message);

/// "FILE:LINE:COLUMN: error: WHAT", or "FILE: error: WHAT" without a line.
std::string diagnostic_line(std::string_view file, const Diagnostic& diagnostic);

/// The 1-based column of `at` in `text`: bytes since the line's start.
std::size_t column_in(std::string_view text, const char* at);

}  // namespace bitloom
