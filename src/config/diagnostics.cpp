#include "config/diagnostics.h"

#include <utility>

namespace bitloom {

void add_error(Diagnostics* diagnostics, std::size_t line, std::size_t column, std::string message) {
  if (diagnostics == nullptr) return;
  diagnostics->dropping_notes = ++diagnostics->errors > max_shown_errors;
  if (!diagnostics->dropping_notes)
    diagnostics->shown.push_back({Severity::error, line, column, std::move(message)});
}

void add_warning(Diagnostics* diagnostics, std::size_t line, std::size_t column, std::string message) {
  if (diagnostics == nullptr) return;
  diagnostics->dropping_notes = false;
  diagnostics->shown.push_back({Severity::warning, line, column, std::move(message)});
}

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
  std::string text(file);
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

std::size_t column_in(std::string_view text, const char* at) {
  const char* start = at;
  while (start != text.data() && start[-1] != '\n' && start[-1] != '\r') --start;
  return static_cast<std::size_t>(at - start) + 1;
}

}  // namespace bitloom
