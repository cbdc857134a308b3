#include "config/ini_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "text_util.h"

namespace bitloom {
namespace {

// The whole state of the line loop: where we are, and the value still open.
struct Reader {
  Config* config;
  std::string_view name;
  std::size_t line_no = 0;
  ConfigSection* section = nullptr;
  ConfigEntry* open_entry = nullptr;  // the key whose value may continue
  std::size_t open_indent = 0;        // indentation of that key's line
  std::size_t value_lines = 0;        // lines in the open value so far
  std::size_t pending_blanks = 0;     // blank lines kept only if the value goes on
  bool failed = false;
  ConfigError* err;
};

void fail_format(Reader& r, std::string_view what, std::string_view text) {
  r.failed = true;
  r.err->message = "wrong config format";
  r.err->detail = "bitloom: " + std::string(r.name) + ":" + std::to_string(r.line_no) +
                  ": " + std::string(what) + ", got " + quote(text);
}

void fail(Reader& r, std::string message) {
  r.failed = true;
  r.err->message = std::move(message);
  r.err->detail.clear();
}

void continue_value(Reader& r, std::string_view text) {
  ConfigEntry& entry = *r.open_entry;
  entry.value.append(r.pending_blanks, '\n');
  r.value_lines += r.pending_blanks;
  r.pending_blanks = 0;
  entry.value += '\n';
  entry.value += text;
  const std::size_t skipped = r.line_no - (entry.line + r.value_lines);
  if (skipped != (entry.skips.empty() ? 0 : entry.skips.back().second)) {
    entry.skips.emplace_back(r.value_lines, skipped);
  }
  ++r.value_lines;
}

void open_section(Reader& r, std::string_view name) {
  auto [it, inserted] = r.config->sections.try_emplace(std::string(name));
  if (inserted) {
    it->second.name = std::string(name);
    it->second.line = r.line_no;
  } else if (name != default_section) {
    // DEFAULT may be opened again and its keys merge; any other repeat is
    // almost always a copy-and-paste slip that would hide data.
    fail(r, "section [" + std::string(name) + "] given twice (lines " +
                std::to_string(it->second.line) + " and " + std::to_string(r.line_no) + ")");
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
  ConfigEntry& entry = it->second;
  entry.key = std::string(key);
  entry.value = std::string(value);
  entry.line = r.line_no;
  r.open_entry = &entry;
  r.open_indent = indent;
  r.value_lines = 1;
  r.pending_blanks = 0;
}

// Classifies one line, in this order: blank, remark, continuation, header, key.
void feed_line(Reader& r, std::string_view line) {
  if (r.failed) return;
  ++r.line_no;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

  std::size_t indent = 0;
  while (indent < line.size() && is_blank(line[indent])) ++indent;
  if (indent == line.size()) {
    if (r.open_entry != nullptr) ++r.pending_blanks;
    return;
  }
  if (line[indent] == '#' || line[indent] == ';') return;

  const std::string_view body = trim_blanks(line);
  if (r.open_entry != nullptr && indent > r.open_indent) {
    continue_value(r, body);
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

}  // namespace

bool read_config_text(std::string_view text, std::string_view name, Config* config,
                      ConfigError* err) {
  Reader r{config, name, 0, nullptr, nullptr, 0, 0, 0, false, err};
  while (!text.empty() && !r.failed) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      feed_line(r, text);  // a last line without a line break
      break;
    }
    feed_line(r, text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return !r.failed;
}

bool read_config(int fd, std::string_view name, Config* config, ConfigError* err) {
  Reader r{config, name, 0, nullptr, nullptr, 0, 0, 0, false, err};
  std::string carry;  // a line that spans reads
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      err->message = "cannot read " + quote(name) + ": " + std::strerror(errno);
      err->detail.clear();
      return false;
    }
    if (got == 0) break;
    std::string_view chunk(buffer, static_cast<std::size_t>(got));
    // Only the new chunk is searched for line breaks, so a very long line
    // costs time in proportion to its length.
    for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos;) {
      if (carry.empty()) {
        feed_line(r, chunk.substr(0, end));
      } else {
        carry.append(chunk.substr(0, end));
        feed_line(r, carry);
        carry.clear();
      }
      chunk.remove_prefix(end + 1);
    }
    carry.append(chunk);
    if (r.failed) return false;
  }
  if (!carry.empty()) feed_line(r, carry);
  return !r.failed;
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

std::size_t file_line(const ConfigEntry& entry, std::size_t value_line) {
  // The last skip at or before this value line says how many remark lines
  // lie between the key and it.
  const auto after = std::upper_bound(
      entry.skips.begin(), entry.skips.end(), value_line,
      [](std::size_t v, const std::pair<std::size_t, std::size_t>& s) { return v < s.first; });
  const std::size_t skipped = after == entry.skips.begin() ? 0 : std::prev(after)->second;
  return entry.line + value_line + skipped;
}

}  // namespace bitloom
