#include "config/interpolate.h"

#include <cstdint>
#include <deque>
#include <vector>

#include "text_util.h"

namespace bitloom {
namespace {

constexpr std::uint32_t no_flag = 0xFFFFFFFF;

// Marks per entry of the taking section and of DEFAULT.
constexpr std::uint8_t expanding = 1;  // on the stack now: naming it again is a loop
constexpr std::uint8_t expands_to_nothing = 2;

// One value being expanded. The expansion runs on an explicit stack rather
// than by recursion, so a chain a million references deep can't overflow
// the call stack; the deque grows without moving the frames it holds.
struct Frame {
  const ConfigEntry* entry;
  ValueLineCursor cursor;
  std::string_view line{};  // what is left of the current line
  std::uint32_t flag;       // the entry's place among the marks, or no_flag
  bool in_line = false;     // `line` is being read
  bool had_line = false;    // a line break goes before the next line
  bool gave_text = false;   // the value has given some text so far
};

// "64 MiB", or "100 bytes" for a limit that isn't a whole number of MiB.
std::string size_text(std::size_t size) {
  return size % (std::size_t{1} << 20) == 0 ? std::to_string(size >> 20) + " MiB"
                                            : std::to_string(size) + " bytes";
}

std::string where(const ConfigEntry& entry) {
  return "in " + quote(key_name(entry)) + " (line " + std::to_string(entry.line) + ")";
}

// A key as a reference finds it: in the taking section, else in DEFAULT.
struct Target {
  const ConfigEntry* entry = nullptr;
  std::uint32_t flag = no_flag;
};

Target look_up(const ConfigSection& section, const ConfigSection* defaults, std::string_view name) {
  constexpr std::size_t none = std::string_view::npos;
  if (const std::size_t own = entry_index(section, name); own != none) {
    return {&section.entries[own], static_cast<std::uint32_t>(own)};
  }
  if (defaults == nullptr) return {};
  const std::size_t index = entry_index(*defaults, name);
  if (index == none) return {};
  return {&defaults->entries[index], static_cast<std::uint32_t>(section.entries.size() + index)};
}

}  // namespace

ValueToken first_token(std::string_view line) {
  using Kind = ValueToken::Kind;
  if (line.front() != '%') return {Kind::text, line.substr(0, line.find('%')), {}};
  if (line.starts_with("%%")) return {Kind::percent, line.substr(0, 2), {}};
  if (line.starts_with("%(")) {
    const std::size_t close = line.find(')', 2);
    if (close != std::string_view::npos && close > 2 && line.compare(close, 2, ")s") == 0) {
      return {Kind::reference, line.substr(0, close + 2), line.substr(2, close - 2)};
    }
  }
  return {Kind::stray, line.substr(0, 1), {}};
}

bool substitute(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                const TextSink& sink, SubstitutionFault* err, const SubstitutionLimits& limits) {
  const ConfigSection* defaults = find_section(config, default_section);
  if (defaults == &section) defaults = nullptr;
  // Made at the first reference, since most values hold none.
  std::vector<std::uint8_t> marks;
  std::size_t added = 0;  // text the references added
  std::size_t work = 0;   // referenced text read, and references

  std::deque<Frame> stack;
  stack.push_back(Frame{&entry, value_lines(entry), {}, no_flag});

  const auto fail = [&](std::string reason, std::string message, const ConfigEntry* in, const char* at) {
    *err = SubstitutionFault{std::move(reason), std::move(message), in, at};
    return false;
  };
  const auto emit = [&](std::string_view text, bool made = false) {
    if (text.empty()) return true;
    stack.back().gave_text = true;
    if (stack.size() > 1 && (added += text.size()) > limits.text) {
      const std::string reason = "substitution makes the value longer than " + size_text(limits.text);
      return fail(reason, reason + "; the references add too much text", &entry, nullptr);
    }
    sink(text, made ? nullptr : stack.back().entry);
    return true;
  };

  while (true) {
    Frame& frame = stack.back();
    if (!frame.in_line) {
      std::string_view next;
      if (!next_value_line(frame.cursor, &next)) {
        // A key that gave nothing gives nothing again: it is skipped from
        // then on, so keys of empty text named over and over cost nothing.
        if (frame.flag != no_flag) marks[frame.flag] = frame.gave_text ? 0 : expands_to_nothing;
        const bool gave_text = frame.gave_text;
        stack.pop_back();
        if (stack.empty()) return true;
        stack.back().gave_text = stack.back().gave_text || gave_text;
        continue;
      }
      if (frame.had_line && !emit("\n", true)) return false;
      frame.had_line = true;
      frame.in_line = true;
      frame.line = next;
    }

    if (frame.line.empty()) {
      frame.in_line = false;
      continue;
    }
    const ValueToken token = first_token(frame.line);
    if (token.kind == ValueToken::Kind::stray) {
      return fail("a '%' must be written '%%' or start '%(name)s', got " +
                      quote(frame.line.substr(0, 12), 12) + " " + where(*frame.entry),
                  "stray '%' in " + quote(key_name(*frame.entry)) +
                      ": write '%%' for a percent sign, or '%(name)s' to take the value of key 'name'",
                  frame.entry, token.written.data());
    }
    frame.line.remove_prefix(token.written.size());
    if (token.kind == ValueToken::Kind::text) {
      if (!emit(token.written)) return false;
      continue;
    }
    if (token.kind == ValueToken::Kind::percent) {
      if (!emit(token.written.substr(0, 1))) return false;
      continue;
    }
    const std::string_view name = token.name;
    const char* const reference = token.written.data();
    const Target target = look_up(section, defaults, name);
    if (target.entry == nullptr) {
      const std::string what = "%(" + std::string(name) + ")s";
      return fail(what + " " + where(*frame.entry) + " names no key in [" + section.name + "] or [" +
                      std::string(default_section) + "]",
                  what + " names no key in [" + section.name + "] or [" + std::string(default_section) +
                      "]; add the key there, or mend the name",
                  frame.entry, reference);
    }
    if (marks.empty()) {
      marks.assign(section.entries.size() + (defaults == nullptr ? 0 : defaults->entries.size()), 0);
      // The value taken is on the stack too: naming it is a loop.
      stack.front().flag = look_up(section, defaults, key_name(entry)).flag;
      if (stack.front().flag != no_flag) marks[stack.front().flag] = expanding;
    }
    if (++work > limits.work) break;
    if ((marks[target.flag] & expands_to_nothing) != 0) continue;
    if ((marks[target.flag] & expanding) != 0) {
      const std::string what = "%(" + std::string(name) + ")s";
      return fail(what + " " + where(*frame.entry) + " leads back to itself",
                  what + " leads back to itself: " + quote(key_name(*target.entry)) +
                      " is being expanded already; a value can't take its own value",
                  frame.entry, reference);
    }
    if ((work += target.entry->raw_size) > limits.work) break;
    marks[target.flag] = expanding;
    stack.push_back(Frame{target.entry, value_lines(*target.entry), {}, target.flag});
  }
  const std::string reason = "substitution reads more than " + size_text(limits.work) +
                             " of referenced values; the references repeat too often";
  return fail(reason, reason, &entry, nullptr);
}

}  // namespace bitloom
