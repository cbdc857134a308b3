// The INI dialect of the LPC data file: sections, keys, continued values.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "text_util.h"

namespace bitloom {

/// A refusal of the LPC data file. `message` follows "Error: " on the report;
/// `detail`, when not empty, is an extra diagnostic line for stderr.
struct ConfigError {
  std::string message;
  std::string detail;
};

/// One key of a section, with its raw value (not yet substituted).
struct ConfigEntry {
  std::string key;  ///< as written in the file
  /// The value where it stands in the file: from the first character after
  /// the key's '=' or ':' to the end of its last continuation line, with the
  /// remark and blank lines between them. next_value_line reads it.
  std::string_view raw;
  std::size_t line = 0;  ///< file line of the key
};

struct ConfigSection {
  std::string name;
  std::size_t line = 0;
  std::map<std::string, ConfigEntry> entries;  ///< by lower-case key
};

/// A parsed LPC data file. DEFAULT, when present, is a section like any other.
/// The values point into `text`, the whole file, which the Config owns; the
/// text's buffer moves with the Config, so the views hold as long as it lives.
struct Config {
  TextBuffer text;
  std::map<std::string, ConfigSection> sections;  ///< by exact name
};

inline constexpr std::string_view default_section = "DEFAULT";

/// The largest LPC data file read. A ROM holds 2 KB; a file beyond this is
/// the wrong file (or an endless one, such as a device), and reading it
/// would only exhaust memory.
inline constexpr std::size_t max_config_size = std::size_t{256} << 20;

/// Parses a copy of the text of an LPC data file; `name` is used in
/// diagnostics only. Empty, with `err` set, when the text is refused.
std::optional<Config> read_config_text(std::string_view text, std::string_view name, ConfigError* err);

/// Parses the whole text of an LPC data file, which the Config then owns.
std::optional<Config> read_config(TextBuffer text, std::string_view name, ConfigError* err);

/// The section named exactly `name`, or null.
const ConfigSection* find_section(const Config& config, std::string_view name);

/// The entry for `lower_key` in `section`, else in DEFAULT, else null.
const ConfigEntry* find_entry(const Config& config, const ConfigSection& section, std::string_view lower_key);

/// A place in the lines of a value, for reading them one at a time.
struct ValueLineCursor {
  std::string_view rest;  ///< the part of the value's span not yet read
  bool first = true;
  bool done = false;
};

inline ValueLineCursor value_lines(const ConfigEntry& entry) { return ValueLineCursor{entry.raw}; }

/// Sets `line` to the next line of the value, without surrounding blanks,
/// skipping remark lines; returns false after the last line.
bool next_value_line(ValueLineCursor& cursor, std::string_view* line);

/// The value's lines joined with line breaks, as one text.
std::string value_text(const ConfigEntry& entry);

/// The file line on which line `value_line` (0-based) of the value stands.
std::size_t file_line(const ConfigEntry& entry, std::size_t value_line);

}  // namespace bitloom
