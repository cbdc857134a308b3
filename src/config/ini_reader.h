// The INI dialect of the LPC data file: sections, keys, continued values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/diagnostics.h"
#include "config/name_index.h"
#include "core/text_util.h"

namespace bitloom {

/// A refusal of the LPC data file: `message` follows "Error: " on the
/// report. What is wrong, where, and how to fix it goes to the Diagnostics.
struct ConfigError {
  std::string message;
};

/// One key of a section, with its raw value (not yet substituted). It points
/// into the file's text and is kept small, since a file may hold millions of
/// keys: offsets fit 32 bits because no file beyond max_config_size is read.
struct ConfigEntry {
  const char* key = nullptr;  ///< the key as written in the file
  std::uint32_t key_size = 0;
  std::uint32_t raw_offset = 0;  ///< where the value starts, counted from `key`
  /// The value's span: from the first character after the key's '=' or ':'
  /// to the end of its last continuation line, with the remark and blank
  /// lines between them. next_value_line reads it.
  std::uint32_t raw_size = 0;
  std::uint32_t line = 0;  ///< file line of the key
};

/// The key as the file spells it.
inline std::string_view key_name(const ConfigEntry& entry) { return {entry.key, entry.key_size}; }

/// The value's span in the file's text.
inline std::string_view raw_value(const ConfigEntry& entry) {
  return {entry.key + entry.raw_offset, entry.raw_size};
}

struct ConfigSection {
  std::string name;
  std::size_t line = 0;
  /// In file order. A deque grows without copying what it holds, so a
  /// section of millions of keys costs little more than the keys themselves.
  std::deque<ConfigEntry> entries;
  NameIndex index;  ///< the entries by key, without regard to case
};

/// A section header as written, with the line it stands on.
struct SectionHeader {
  const char* name;
  std::uint32_t size;
  std::uint32_t line;
};

inline std::string_view header_name(const SectionHeader& header) { return {header.name, header.size}; }

/// A parsed LPC data file. DEFAULT, when kept, is a section like any other.
/// The values point into `text`, the whole file, which the Config owns; the
/// text's buffer moves with the Config, so the views hold as long as it lives.
struct Config {
  TextBuffer text;
  std::map<std::string, ConfigSection> sections;  ///< the sections kept, by exact name
  std::deque<SectionHeader> headers;              ///< every header but DEFAULT's, in file order
};

/// Says whether the keys of a section, by its name, are kept. Every section
/// is still read and checked (a repeated section or key is refused); the
/// keys of the others are let go when their section ends. Empty keeps all.
using SectionFilter = std::function<bool(std::string_view)>;

inline constexpr std::string_view default_section = "DEFAULT";

/// The largest LPC data file read. A ROM holds 2 KB; a file beyond this is
/// the wrong file (or an endless one, such as a device), and reading it
/// would only exhaust memory.
inline constexpr std::size_t max_config_size = std::size_t{256} << 20;

/// Parses a copy of the text of an LPC data file; `name` is used in the
/// report's line of a read failure only. Empty, with `err` set to the first
/// fault, when the text is refused; each fault, and each warning, goes to
/// `diagnostics` when given.
std::optional<Config> read_config_text(std::string_view text, std::string_view name, ConfigError* err,
                                       Diagnostics* diagnostics = nullptr, const SectionFilter& keep = {});

/// Parses the whole text of an LPC data file, which the Config then owns;
/// otherwise as read_config_text.
std::optional<Config> read_config(TextBuffer text, ConfigError* err, Diagnostics* diagnostics = nullptr,
                                  const SectionFilter& keep = {});

/// Refuses a whole text with one error at its line 1, column 1, as the
/// reader refuses text in UTF-16: for a file that is no data file at all,
/// whose every line would otherwise be a fault of its own.
void refuse_whole_text(std::string message, ConfigError* err, Diagnostics* diagnostics);

/// Why a text longer than max_config_size is refused.
std::string too_large_reason();

/// The section named exactly `name`, or null.
const ConfigSection* find_section(const Config& config, std::string_view name);

/// The place of `key` (in any case) among the entries of `section`, or npos.
std::size_t entry_index(const ConfigSection& section, std::string_view key);

/// The entry for `key` (in any case) in `section` alone, or null.
const ConfigEntry* find_own_entry(const ConfigSection& section, std::string_view key);

/// The entry for `key` (in any case) in `section`, else in DEFAULT, else null.
const ConfigEntry* find_entry(const Config& config, const ConfigSection& section, std::string_view key);

/// A place in the lines of a value, for reading them one at a time. Small,
/// since a chain of references keeps one for every value it passes through.
struct ValueLineCursor {
  const char* rest = nullptr;  ///< the part of the value's span not yet read
  std::uint32_t rest_size = 0;
  bool first = true;
  bool done = false;
};

inline ValueLineCursor value_lines(const ConfigEntry& entry) {
  return ValueLineCursor{entry.key + entry.raw_offset, entry.raw_size};
}

/// Sets `line` to the next line of the value, without surrounding blanks,
/// skipping remark lines; returns false after the last line.
bool next_value_line(ValueLineCursor& cursor, std::string_view* line);

/// The value's lines joined with line breaks, as one text.
std::string value_text(const ConfigEntry& entry);

/// The file line on which `at`, a place in the value of `entry`, stands.
std::size_t line_at(const ConfigEntry& entry, const char* at);

}  // namespace bitloom
