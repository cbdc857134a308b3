// The INI dialect of the LPC data file: sections, keys, continued values.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bitloom {

/// A refusal of the LPC data file. `message` follows "Error: " on the report;
/// `detail`, when not empty, is an extra diagnostic line for stderr.
struct ConfigError {
  std::string message;
  std::string detail;
};

/// One key of a section, with its raw value (not yet substituted).
struct ConfigEntry {
  std::string key;        ///< as written in the file
  std::string value;      ///< lines of the value joined with '\n'
  std::size_t line = 0;   ///< file line of the key
  /// Where remark lines inside the value were skipped: each pair holds a
  /// value line index and how many file lines were skipped before it in all.
  std::vector<std::pair<std::size_t, std::size_t>> skips;
};

struct ConfigSection {
  std::string name;
  std::size_t line = 0;
  std::map<std::string, ConfigEntry> entries;  ///< by lower-case key
};

/// A parsed LPC data file. DEFAULT, when present, is a section like any other.
struct Config {
  std::map<std::string, ConfigSection> sections;  ///< by exact name
};

inline constexpr std::string_view default_section = "DEFAULT";

/// Parses the text of an LPC data file; `name` is used in diagnostics only.
bool read_config_text(std::string_view text, std::string_view name, Config* config,
                      ConfigError* err);

/// Reads an LPC data file from an open descriptor to its end. A read failure
/// is reported as an error rather than taken as the end of the file.
bool read_config(int fd, std::string_view name, Config* config, ConfigError* err);

/// The section named exactly `name`, or null.
const ConfigSection* find_section(const Config& config, std::string_view name);

/// The entry for `lower_key` in `section`, else in DEFAULT, else null.
const ConfigEntry* find_entry(const Config& config, const ConfigSection& section,
                              std::string_view lower_key);

/// The file line on which line `value_line` (0-based) of the entry's value stands.
std::size_t file_line(const ConfigEntry& entry, std::size_t value_line);

}  // namespace bitloom
