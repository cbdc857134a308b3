#include "config/ini_reader.h"

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text_util.h"

namespace bitloom {
namespace {

// The whole state of the line loop: where we are, and the value still open.
struct Reader {
  Config* config;
  std::string_view name;
  ConfigError* err;
  std::size_t line_no = 0;
  ConfigSection* section = nullptr;
  ConfigEntry* open_entry = nullptr;  // the key whose value may continue
  std::size_t open_indent = 0;        // indentation of that key's line
  bool failed = false;
};

void fail_format(Reader& r, std::string_view what, std::string_view text) {
  r.failed = true;
  r.err->message = "wrong config format";
  r.err->detail = "bitloom: " + std::string(r.name) + ":" + std::to_string(r.line_no) + ": " +
                  std::string(what) + ", got " + quote(text);
}

void fail(Reader& r, std::string message) {
  r.failed = true;
  r.err->message = std::move(message);
  r.err->detail.clear();
}

void open_section(Reader& r, std::string_view name) {
  auto [it, inserted] = r.config->sections.try_emplace(std::string(name));
  if (inserted) {
    it->second.name = std::string(name);
    it->second.line = r.line_no;
  } else if (name != default_section) {
    // DEFAULT may be opened again and its keys merge; any other repeat is
    // almost always a copy-and-paste slip that would hide data.
    fail(r, "section [" + std::string(name) + "] given twice (lines " + std::to_string(it->second.line) +
                " and " + std::to_string(r.line_no) + ")");
    return;
  }
  r.section = &it->second;
}

void add_key(Reader& r, std::string_view key, std::string_view value, std::size_t indent) {
  auto [it, inserted] = r.section->entries.try_emplace(to_lower(key));
  if (!inserted) {
    fail(r, "key " + quote(key) + " in [" + r.section->name + "] given twice (lines " +
                std::to_string(it->second.line) + " and " + std::to_string(r.line_no) + ")");
    return;
  }
  it->second = ConfigEntry{std::string(key), value, r.line_no};
  r.open_entry = &it->second;
  r.open_indent = indent;
}

// Classifies one line, in this order: blank, remark, continuation, header, key.
void feed_line(Reader& r, std::string_view line) {
  ++r.line_no;

  std::size_t indent = 0;
  while (indent < line.size() && is_blank(line[indent])) ++indent;
  if (indent == line.size()) return;  // blank: kept inside a value only if it goes on
  if (line[indent] == '#' || line[indent] == ';') return;

  const std::string_view body = trim_blanks(line);
  if (r.open_entry != nullptr && indent > r.open_indent) {
    // The value now reaches to the end of this line; the lines between are
    // sorted out again when the value is read.
    std::string_view& raw = r.open_entry->raw;
    raw = std::string_view(raw.data(), static_cast<std::size_t>(body.data() + body.size() - raw.data()));
    return;
  }
  r.open_entry = nullptr;

  if (body.front() == '[') {
    const std::size_t close = body.find(']', 1);
    if (close != std::string_view::npos && close > 1) {
      open_section(r, body.substr(1, close - 1));  // text after ']' is ignored
      return;
    }
  }
  if (r.section == nullptr) {
    fail_format(r, "expected a [section] header before any key", body);
    return;
  }
  const std::size_t sign = body.find_first_of("=:");
  if (sign == std::string_view::npos) {
    fail_format(r, "expected a [section] header or a key = value line", body);
    return;
  }
  const std::string_view key = trim_blanks(body.substr(0, sign));
  if (key.empty()) {
    fail_format(r, "a key line needs a name before its '=' or ':'", body);
    return;
  }
  add_key(r, key, trim_blanks(body.substr(sign + 1)), indent);
}

// Parses the text that `config->text` holds.
bool parse(Config* config, std::string_view name, ConfigError* err) {
  Reader r{config, name, err};
  std::string_view text = config->text.view();
  while (!text.empty() && !r.failed) {
    std::size_t next = 0;
    feed_line(r, text.substr(0, line_length(text, &next)));
    text.remove_prefix(next);
  }
  return !r.failed;
}

std::nullopt_t fail_read(std::string_view name, const std::string& reason, ConfigError* err) {
  err->message = "cannot read " + quote(name) + ": " + reason;
  err->detail.clear();
  return std::nullopt;
}

bool is_remark(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && (line[first] == '#' || line[first] == ';');
}

}  // namespace

std::optional<Config> read_config_text(std::string_view text, std::string_view name, ConfigError* err) {
  std::optional<Config> config(std::in_place);
  if (!copy_text(text, &config->text)) return fail_read(name, std::strerror(ENOMEM), err);
  if (!parse(&*config, name, err)) return std::nullopt;
  return config;
}

std::optional<Config> read_config(int fd, std::string_view name, ConfigError* err) {
  std::optional<Config> config(std::in_place);
  bool too_large = false;
  std::string reason;
  if (!read_all(fd, max_config_size, &config->text, &too_large, &reason)) {
    return fail_read(name,
                     too_large ? "larger than " + std::to_string(max_config_size >> 20) +
                                     " MiB; no LPC data file is that large"
                               : reason,
                     err);
  }
  if (!parse(&*config, name, err)) return std::nullopt;
  return config;
}

const ConfigSection* find_section(const Config& config, std::string_view name) {
  const auto it = config.sections.find(std::string(name));
  return it == config.sections.end() ? nullptr : &it->second;
}

const ConfigEntry* find_entry(const Config& config, const ConfigSection& section,
                              std::string_view lower_key) {
  const std::string key(lower_key);
  if (const auto it = section.entries.find(key); it != section.entries.end()) return &it->second;
  const ConfigSection* defaults = find_section(config, default_section);
  if (defaults == nullptr) return nullptr;
  const auto it = defaults->entries.find(key);
  return it == defaults->entries.end() ? nullptr : &it->second;
}

bool next_value_line(ValueLineCursor& cursor, std::string_view* line) {
  // Every line of the span after the first was read as a continuation, a
  // remark or a blank line; on the key's own line '#' and ';' are text.
  while (!cursor.done) {
    std::size_t next = 0;
    const std::string_view text = cursor.rest.substr(0, line_length(cursor.rest, &next));
    cursor.done = next == text.size();  // no line end: the span's last line
    cursor.rest.remove_prefix(next);
    const bool first = std::exchange(cursor.first, false);
    if (first || !is_remark(text)) {
      *line = trim_blanks(text);
      return true;
    }
  }
  return false;
}

std::string value_text(const ConfigEntry& entry) {
  std::string text;
  ValueLineCursor cursor = value_lines(entry);
  bool first = true;
  for (std::string_view line; next_value_line(cursor, &line); first = false) {
    if (!first) text += '\n';
    text += line;
  }
  return text;
}

std::size_t file_line(const ConfigEntry& entry, std::size_t value_line) {
  // Count the span's lines, remarks included, up to the value line wanted.
  std::string_view rest = entry.raw;
  std::size_t raw_line = 0;
  std::size_t seen = 0;
  for (bool first = true;; first = false) {
    std::size_t next = 0;
    const std::size_t length = line_length(rest, &next);
    if ((first || !is_remark(rest.substr(0, length))) && seen++ == value_line) break;
    if (next == length) break;  // the span's last line
    rest.remove_prefix(next);
    ++raw_line;
  }
  return entry.line + raw_line;
}

}  // namespace bitloom
