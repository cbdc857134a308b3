/*
 * Collects errors, warnings and notes in the order they are reported, and formats them as lines of
 * text. Errors share one limit on how many are shown, and each kind of warning except lost_data
 * has its own; those past a limit are still counted. The dropping_notes flag ties a note to the
 * diagnostic before it, so a note must be added right after the error or warning it explains. A
 * null Diagnostics pointer is accepted by the functions that take one, and nothing is recorded.
 */
#include "config/diagnostics.h"

#include <utility>

#include "core/text_util.h"

namespace bitloom {

void add_error(Diagnostics* diagnostics, std::size_t line, std::size_t column, std::string message) {
  if (diagnostics == nullptr) return;
  // Counts first, so the error that reaches the limit exactly is still shown. The next one sets
  // the flag, and the notes that follow it are dropped with it; a shown one clears it again.
  diagnostics->dropping_notes = ++diagnostics->errors > max_shown_errors;
  if (!diagnostics->dropping_notes)
    diagnostics->shown.push_back({Severity::error, line, column, std::move(message)});
}

namespace {

std::size_t index_of(WarningKind kind) { return static_cast<std::size_t>(kind); }

// What a kind of warning is about, for its count.
std::string kind_words(WarningKind kind) {
  switch (kind) {
    case WarningKind::text_after_header:
      return "text after a section header";
    case WarningKind::section_near_miss:
      return "section names one slip from a section that is read";
    case WarningKind::key_near_miss:
      return "key names one slip from a key that is read";
    case WarningKind::pack_remark:
      return "remark signs in the pack value";
    case WarningKind::pack_word:
      return "words of the pack value one slip from a bank word";
    case WarningKind::lost_data:
      break;
  }
  return "data the image can't hold";
}

}  // namespace

bool shows_warning(const Diagnostics* diagnostics, WarningKind kind) {
  return diagnostics != nullptr &&
         (kind == WarningKind::lost_data || diagnostics->warnings[index_of(kind)] < max_shown_warnings);
}

// Past its kind's limit a warning is only counted, and its message is discarded.
void add_warning(Diagnostics* diagnostics, WarningKind kind, std::size_t line, std::size_t column,
                 std::string message) {
  if (diagnostics == nullptr) return;
  if (!shows_warning(diagnostics, kind)) return count_warning(diagnostics, kind);
  ++diagnostics->warnings[index_of(kind)];
  diagnostics->dropping_notes = false;
  diagnostics->shown.push_back({Severity::warning, line, column, std::move(message)});
}

void count_warning(Diagnostics* diagnostics, WarningKind kind) {
  if (diagnostics == nullptr) return;
  ++diagnostics->warnings[index_of(kind)];
  diagnostics->dropping_notes = true;
}

void note_unshown_warnings(Diagnostics* diagnostics) {
  if (diagnostics == nullptr) return;
  for (std::size_t k = 0; k < warning_kinds; ++k) {
    if (k == index_of(WarningKind::lost_data)) continue;  // all shown
    const std::size_t all = diagnostics->warnings[k];
    // The first test also keeps the unsigned subtraction from wrapping. noted holds how many were
    // reported by earlier calls, so a repeated call adds nothing until more warnings come in. With
    // a limit of 5 and 8 warnings, the first call reports 3 more; after 2 further warnings, the
    // next reports 2 more, 10 in all.
    if (all <= max_shown_warnings || all - max_shown_warnings == diagnostics->noted[k]) continue;
    const std::size_t more = all - max_shown_warnings - diagnostics->noted[k];
    diagnostics->noted[k] += more;
    // Pushed directly, since add_note would drop it while dropping_notes is set, as it is after a
    // warning that was only counted.
    diagnostics->shown.push_back({Severity::note, 0, 0,
                                  std::to_string(more) + " more warning" + (more == 1 ? "" : "s") +
                                      " about " + kind_words(static_cast<WarningKind>(k)) + " not shown; " +
                                      std::to_string(all) + " in all"});
  }
}

// Counts an error without showing it, whatever the limit; notes after it are dropped until an
// error or warning is shown.
void count_error(Diagnostics* diagnostics) {
  if (diagnostics == nullptr) return;
  ++diagnostics->errors;
  diagnostics->dropping_notes = true;
}

void add_note(Diagnostics* diagnostics, std::size_t line, std::size_t column, std::string message) {
  if (diagnostics == nullptr || diagnostics->dropping_notes) return;
  diagnostics->shown.push_back({Severity::note, line, column, std::move(message)});
}

std::string diagnostic_line(std::string_view file, const Diagnostic& diagnostic) {
  std::string text = escape_path(file);
  if (diagnostic.line != 0)
    text += ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column);
  switch (diagnostic.severity) {
    case Severity::error:
      text += ": error: ";
      break;
    case Severity::warning:
      text += ": warning: ";
      break;
    case Severity::note:
      text += ": note: ";
      break;
  }
  return text + diagnostic.message;
}

// Gives the 1-based column in bytes, not characters; `at` must point into `text` or just past its
// end. In "ab\ncd", a pointer to "d" gives 2. The test against text.data() comes first so that
// start[-1] is never read before the text.
std::size_t column_in(std::string_view text, const char* at) {
  const char* start = at;
  while (start != text.data() && start[-1] != '\n' && start[-1] != '\r') --start;
  return static_cast<std::size_t>(at - start) + 1;
}

}  // namespace bitloom
