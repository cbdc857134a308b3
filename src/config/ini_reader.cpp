#include "config/ini_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "config/utf16.h"
#include "config/line_kind.h"
#include "config/names.h"
#include "config/pasted_shape.h"
#include "core/hex_text.h"
#include "core/rom_layout.h"
#include "core/text_util.h"

namespace bitloom {
namespace {

// The whole state of the line loop: where we are, and the value still open.
struct Reader {
  Config* config;
  const SectionFilter* keep;
  Diagnostics* diagnostics;
  std::string_view text{};  // the whole file
  std::size_t line_no = 0;
  bool in_section = false;
  std::string_view section_name{};
  std::deque<ConfigEntry>* keys = nullptr;  // where the section's keys go
  NameIndex* key_index = nullptr;
  std::deque<ConfigEntry> scratch{};  // the keys of a section not kept, while it is read
  NameIndex scratch_index{};
  NameIndex header_index{};
  ConfigEntry* open_entry = nullptr;  // the key whose value may continue
  ConfigEntry repeat{};               // a key given again, while its value is read
  std::size_t open_indent = 0;        // indentation of that key's line
  bool list_left_open = false;        // the lines since that value are faults, and its list goes on
  std::string first_fault{};          // the report's line for the first fault; empty while none
};

std::size_t column_of(const Reader& r, const char* at) { return column_in(r.text, at); }

// Every fault is reported; the report's one line is the first one's. The
// reading goes on past a fault to find the others, but nothing of a file
// with a fault is used.
void fault(Reader& r, const char* at, std::string report_line, std::string message) {
  if (r.first_fault.empty()) r.first_fault = std::move(report_line);
  add_error(r.diagnostics, r.line_no, column_of(r, at), std::move(message));
}

void fail_format(Reader& r, const char* at, std::string message) {
  fault(r, at, "wrong config format", std::move(message));
}

// A line of no shape the reader knows, for a look-alike in it: a
// non-breaking space where a blank belongs (indentation copied from a PDF
// or a web page) keeps a value's line from being read as one, or a key's
// line from being a key's; a zero-width space before a '[' keeps a header
// from being one.
void fail_line(Reader& r, std::string_view body, std::string message) {
  if (const std::string hint = look_alike_hint(body); !hint.empty()) message += "; " + hint;
  fail_format(r, body.data(), std::move(message));
}

// The keys of a section that isn't kept are needed only to find repeats,
// and a section other than DEFAULT can't come back without being refused.
void end_section(Reader& r) {
  if (r.keys == &r.scratch && !r.scratch.empty()) {
    r.scratch = {};
    r.scratch_index = {};
  }
}

void open_section(Reader& r, std::string_view name) {
  end_section(r);
  r.in_section = true;
  r.section_name = name;
  r.keys = &r.scratch;
  r.key_index = &r.scratch_index;
  if (name != default_section) {
    // A repeat is almost always a copy-and-paste slip that would hide data.
    std::deque<SectionHeader>& headers = r.config->headers;
    headers.push_back(
        {name.data(), static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(r.line_no)});
    const std::size_t first = file_name(r.header_index, headers, header_name, false);
    if (first != std::string_view::npos) {
      headers.pop_back();
      const SectionHeader& earlier = headers[first];
      fault(r, name.data() - 1,
            "section " + section_label(name) + " given twice (lines " + std::to_string(earlier.line) +
                " and " + std::to_string(r.line_no) + ")",
            "section " + section_label(name) + " is given a second time; merge the two or rename one");
      add_note(r.diagnostics, earlier.line, column_of(r, earlier.name - 1),
               section_label(name) + " is first given here");
      return;  // its keys mix with nothing
    }
  }
  if (*r.keep && !(*r.keep)(name)) return;
  auto [it, inserted] = r.config->sections.try_emplace(std::string(name));
  if (inserted) {
    it->second.name = std::string(name);
    it->second.line = r.line_no;
  }
  // DEFAULT may be opened again and its keys merge.
  r.keys = &it->second.entries;
  r.key_index = &it->second.index;
}

void add_key(Reader& r, std::string_view key, std::string_view value, std::size_t indent) {
  r.keys->push_back(ConfigEntry{key.data(), static_cast<std::uint32_t>(key.size()),
                                static_cast<std::uint32_t>(value.data() - key.data()),
                                static_cast<std::uint32_t>(value.size()),
                                static_cast<std::uint32_t>(r.line_no)});
  const std::size_t first = file_name(*r.key_index, *r.keys, key_name, true);
  if (first != std::string_view::npos) {
    // Keys are compared without regard to case, so Digit1 and DIGIT1 clash.
    const ConfigEntry& earlier = (*r.keys)[first];
    fault(r, key.data(),
          key_label(r.section_name, key) + " given twice (lines " + std::to_string(earlier.line) + " and " +
              std::to_string(r.line_no) + ")",
          key_label(r.section_name, key) +
              " is given a second time (names are compared without regard to case); keep one");
    add_note(r.diagnostics, earlier.line, column_of(r, earlier.key),
             key_label(r.section_name, key_name(earlier)) + " is first given here");
    // The repeat stays out of the section, but its value is still read.
    r.repeat = r.keys->back();
    r.keys->pop_back();
    r.open_entry = &r.repeat;
    r.open_indent = indent;
    return;
  }
  r.open_entry = &r.keys->back();
  r.open_indent = indent;
}

// True when `text` leaves a list open: a '(', '{' or '[' not closed, or a
// comma at its end. A line that isn't indented after it was most likely
// meant to go on with the list.
bool leaves_a_list_open(std::string_view text) {
  text = trim_blanks(text.substr(0, text.find_first_of("#;")));  // not in a remark after the items
  const auto more = [text](char open, char close) {
    return std::count(text.begin(), text.end(), open) > std::count(text.begin(), text.end(), close);
  };
  return more('(', ')') || more('{', '}') || more('[', ']') || (!text.empty() && text.back() == ',');
}

// Reads one line, as classify_line takes it.
void feed_line(Reader& r, std::string_view line) {
  ++r.line_no;

  const LineShape shape =
      classify_line(line, r.open_entry != nullptr ? r.open_indent : std::string_view::npos);
  const std::string_view body = shape.body;
  switch (shape.kind) {
    case LineKind::blank:  // kept inside a value only if it goes on
    case LineKind::remark:
      return;
    case LineKind::continuation: {
      // The value now reaches to the end of this line; the lines between are
      // sorted out again when the value is read.
      const char* const raw = r.open_entry->key + r.open_entry->raw_offset;
      r.open_entry->raw_size = static_cast<std::uint32_t>(body.data() + body.size() - raw);
      return;
    }
    case LineKind::header:
    case LineKind::key:
    case LineKind::other:
      break;
  }
  const ConfigEntry* const ended = std::exchange(r.open_entry, nullptr);
  const bool list_left_open = std::exchange(r.list_left_open, false);

  if (shape.kind == LineKind::header) {
    open_section(r, bracketed_name(shape));
    const std::string_view after = trim_blanks(body.substr(shape.close + 1));
    if (!after.empty() && shows_warning(r.diagnostics, WarningKind::text_after_header)) {
      // Non-breaking spaces alone need no line of their own; a plain space
      // in their place would still be text after the header.
      const std::string hint = no_break_space_hint(after, "delete it");
      std::string what = "text after the section header is ignored: ";
      if (hint.empty()) {
        what += quote(after) + "; put it on a line of its own";
      } else if (trim_no_break_spaces(after).empty()) {
        what += hint;
      } else {
        what += quote(after) + "; put it on a line of its own; " + hint;
      }
      add_warning(r.diagnostics, WarningKind::text_after_header, r.line_no, column_of(r, after.data()),
                  std::move(what));
    } else if (!after.empty()) {
      count_warning(r.diagnostics, WarningKind::text_after_header);
    }
    return;
  }
  if (shape.kind == LineKind::other && body.front() == '[' && shape.close == std::string_view::npos &&
      shape.sign == std::string_view::npos) {
    fail_format(r, body.data(), quote(body) + " is no section header: it lacks its closing ']'");
    return;
  }
  if (!r.in_section) {
    fail_line(r, body,
              quote(body) + " stands before any section header; put a header such as [Main] above it");
    return;
  }
  if (shape.sign == std::string_view::npos) {
    // Inside a list that a value left open, and that no line has closed.
    // Looked at only here: reading every value again would cost a pass.
    const bool in_open_list = list_left_open || (ended != nullptr && leaves_a_list_open(raw_value(*ended)));
    r.list_left_open = in_open_list && body.find_last_of(")}]") == std::string_view::npos;
    std::string why = quote(body) + " is neither a [section] header nor a key = value line";
    if (shape.indent > 0 || in_open_list) why += "; a value's lines must be indented deeper than its key";
    // An editor shows a tab deeper than two blanks; here it counts as one.
    const std::string_view indent = line.substr(0, static_cast<std::size_t>(body.data() - line.data()));
    if (ended != nullptr && indent.find('\t') != std::string_view::npos) {
      why += ", and a tab counts as one blank: this line is indented by " + std::to_string(shape.indent) +
             ", the key by " + std::to_string(r.open_indent);
    }
    fail_line(r, body, std::move(why));
    return;
  }
  if (shape.kind == LineKind::other) {
    fail_format(r, body.data(),
                quote(body) + " has no key name before its '" + std::string(1, body[shape.sign]) + "'");
    return;
  }
  add_key(r, trim_blanks(body.substr(0, shape.sign)), trim_blanks(body.substr(shape.sign + 1)), shape.indent);
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Refuses a file with one error at its line 1: text in UTF-16, read as
// bytes, would make every line a fault of its own.
bool refuse_whole_file(Reader& r, const std::string& message, ConfigError* err) {
  refuse_whole_text(message, err, r.diagnostics);
  return false;
}

// Parses the text that `config->text` holds, keeping the sections `keep` names.
bool parse(Config* config, const SectionFilter& keep, ConfigError* err, Diagnostics* diagnostics) {
  Reader r{config, &keep, diagnostics};
  r.text = config->text.view();
  std::string_view text = r.text;
  if (const char* kind = utf16_kind(text)) {
    return refuse_whole_file(r, std::string("the file is UTF-16 (") + kind + "): save it as UTF-8", err);
  }
  if (text.substr(0, byte_order_mark.size()) == byte_order_mark) {
    // Some editors put one in front of UTF-8 text. The rest is still read,
    // to find any other fault in the same run.
    r.line_no = 1;
    fail_format(r, text.data(), "the file begins with a UTF-8 byte-order mark; save it without one");
    r.line_no = 0;
    text.remove_prefix(byte_order_mark.size());
  }
  while (!text.empty()) {
    std::size_t next = 0;
    feed_line(r, text.substr(0, line_length(text, &next)));
    text.remove_prefix(next);
  }
  if (r.first_fault.empty()) return true;
  err->message = r.first_fault;
  return false;
}

std::nullopt_t fail_read(std::string_view name, const std::string& reason, ConfigError* err,
                         Diagnostics* diagnostics) {
  err->message = "cannot read " + quote_path(name) + ": " + reason;
  add_error(diagnostics, 0, 0, reason);
  return std::nullopt;
}

bool is_remark(std::string_view line) {
  // A plain loop: find_first_not_of searches its set of two for every byte,
  // which cost a large file's run 6% of its instructions here.
  std::size_t first = 0;
  while (first < line.size() && is_blank(line[first])) ++first;
  return first < line.size() && (line[first] == '#' || line[first] == ';');
}

}  // namespace

void refuse_whole_text(std::string message, ConfigError* err, Diagnostics* diagnostics) {
  err->message = "wrong config format";
  add_error(diagnostics, 1, 1, std::move(message));
}

std::string too_large_reason() {
  return "larger than " + std::to_string(max_config_size >> 20) + " MiB; no LPC data file is that large";
}

std::optional<Config> read_config_text(std::string_view text, std::string_view name, ConfigError* err,
                                       Diagnostics* diagnostics, const SectionFilter& keep) {
  if (text.size() > max_config_size) return fail_read(name, too_large_reason(), err, diagnostics);
  TextBuffer copy;
  if (!copy_text(text, &copy)) return fail_read(name, std::strerror(ENOMEM), err, diagnostics);
  return read_config(std::move(copy), err, diagnostics, keep);
}

std::optional<Config> read_config(TextBuffer text, ConfigError* err, Diagnostics* diagnostics,
                                  const SectionFilter& keep) {
  std::optional<Config> config(std::in_place);
  config->text = std::move(text);
  if (!parse(&*config, keep, err, diagnostics)) return std::nullopt;
  return config;
}

const ConfigSection* find_section(const Config& config, std::string_view name) {
  const auto it = config.sections.find(std::string(name));
  return it == config.sections.end() ? nullptr : &it->second;
}

std::size_t entry_index(const ConfigSection& section, std::string_view key) {
  return find_name(section.index, section.entries, key_name, key, true);
}

const ConfigEntry* find_own_entry(const ConfigSection& section, std::string_view key) {
  const std::size_t index = entry_index(section, key);
  return index == std::string_view::npos ? nullptr : &section.entries[index];
}

const ConfigEntry* find_entry(const Config& config, const ConfigSection& section, std::string_view key) {
  if (const ConfigEntry* own = find_own_entry(section, key)) return own;
  const ConfigSection* defaults = find_section(config, default_section);
  return defaults == nullptr ? nullptr : find_own_entry(*defaults, key);
}

bool next_value_line(ValueLineCursor& cursor, std::string_view* line) {
  // Every line of the span after the first was read as a continuation, a
  // remark or a blank line; on the key's own line '#' and ';' are text.
  while (!cursor.done) {
    const std::string_view rest(cursor.rest, cursor.rest_size);
    std::size_t next = 0;
    const std::string_view text = rest.substr(0, line_length(rest, &next));
    cursor.done = next == text.size();  // no line end: the span's last line
    cursor.rest += next;
    cursor.rest_size -= static_cast<std::uint32_t>(next);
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

std::size_t line_at(const ConfigEntry& entry, const char* at) {
  // LF, CRLF and a lone CR each end a line.
  std::size_t line = entry.line;
  for (const char* p = entry.key; p < at; ++p)
    line += *p == '\n' || (*p == '\r' && (p + 1 == at || p[1] != '\n'));
  return line;
}

}  // namespace bitloom
