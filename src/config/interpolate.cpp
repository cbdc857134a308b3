#include "config/interpolate.h"

#include <cstdint>
#include <deque>
#include <vector>

#include "config/names.h"
#include "core/text_util.h"

namespace bitloom {
namespace {

constexpr std::uint32_t no_flag = 0xFFFFFFFF;

// Marks per entry of the taking section and of DEFAULT.
constexpr std::uint8_t expanding = 1;  // on the stack now: naming it again is a loop
constexpr std::uint8_t expands_to_nothing = 2;
constexpr std::uint8_t measured = 4;  // expanded once, giving text: its Measure holds

// What expanding a key again gives and costs: its length, and the work of
// the references in it once every key below it is marked (an empty one then
// costs one). A key is measured only when its expansion stayed within the
// limits, so both fit 32 bits.
struct Measure {
  std::uint32_t given = 0;
  std::uint32_t work = 0;
};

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
};

// "64 MiB", "256 KiB", or "100 bytes" for a limit that is neither a whole
// number of MiB nor of KiB.
std::string size_text(std::size_t size) {
  if (size % (std::size_t{1} << 20) == 0) return std::to_string(size >> 20) + " MiB";
  if (size % (std::size_t{1} << 10) == 0) return std::to_string(size >> 10) + " KiB";
  return std::to_string(size) + " bytes";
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

// The state of one value's expansion, shared by the walk that measures and
// the one that gives the text.
struct Walk {
  const ConfigSection& section;
  const ConfigSection* defaults;
  const ConfigEntry& entry;  // the value taken
  const SubstitutionLimits& limits;
  ValueFault* err;
  std::vector<std::uint8_t> marks;  // made at the first reference, since most values hold none
  std::vector<Measure> measures;    // beside the marks
  std::size_t added = 0;            // text the references added
  std::size_t work = 0;             // referenced text read, and references
  std::size_t repeated = 0;         // the part of `work` spent on keys read again
};

// The section that holds `entry`: the taking one, or DEFAULT.
std::string_view section_of(const Walk& w, const ConfigEntry& entry) {
  return find_own_entry(w.section, key_name(entry)) == &entry ? std::string_view(w.section.name)
                                                              : default_section;
}

// A key as messages name it, "[Bank0] a"; one of DEFAULT says which
// section takes it: "[DEFAULT] Digit5, taken by [Bank1]".
std::string key_words(const Walk& w, const ConfigEntry& entry) {
  const std::string_view section = section_of(w, entry);
  return key_label(section, key_name(entry)) +
         (section == w.section.name ? "" : ", taken by " + section_label(w.section.name));
}

// Where the fault at `at` stands, for the report line, which names the key
// taken and the line already: " in [Bank0] a (line 5)" for a fault in
// another key, which in a value of several lines is not the key's own; ""
// for one in the key taken.
std::string where(const Walk& w, const ConfigEntry& entry, const char* at) {
  if (&entry == &w.entry) return "";
  return " in " + key_label(section_of(w, entry), key_name(entry)) + " (line " +
         std::to_string(line_at(entry, at)) + ")";
}

bool fail(Walk& w, std::string reason, std::string message, const ConfigEntry* in, const char* at) {
  *w.err = ValueFault{std::move(reason), std::move(message), in, at};
  return false;
}

bool fail_text(Walk& w) {
  const std::string reason = "substitution makes the value longer than " + size_text(w.limits.text);
  return fail(w, reason, reason + "; the references add too much text", &w.entry, nullptr);
}

bool fail_work(Walk& w) {
  const std::string reason = "substitution reads more than " + size_text(w.limits.work) +
                             " of referenced values; the references repeat too often";
  return fail(w, reason, reason, &w.entry, nullptr);
}

bool fail_repeated(Walk& w) {
  const std::string reason = "substitution reads keys' values again more than " +
                             size_text(w.limits.repeated) + "; the references repeat too often";
  return fail(w, reason, reason + " (a key named again counts with every key below it)", &w.entry, nullptr);
}

bool fail_stray(Walk& w, const Frame& frame) {
  fail(w,
       "a '%' must be written '%%' or start '%(name)s', got " + quote(frame.line.substr(0, 12), 12) +
           where(w, *frame.entry, frame.line.data()),
       "stray '%' in " + key_words(w, *frame.entry) +
           ": write '%%' for a percent sign, or '%(name)s' to take the value of key 'name'",
       frame.entry, frame.line.data());
  w.err->stray = true;
  return false;
}

// Looks a reference up and checks what every reference is checked for,
// in the expansion's order: the key exists, the work of naming it, a key
// known to give nothing (false with `skip`), a loop, and the work of
// reading its text.
bool take_reference(Walk& w, const Frame& frame, const ValueToken& token, Target* target, bool* skip) {
  *target = look_up(w.section, w.defaults, token.name);
  if (target->entry == nullptr) {
    const std::string what = reference_label(token.name);
    const std::string scope = "[" + w.section.name + "] or [" + std::string(default_section) + "]";
    return fail(w, what + where(w, *frame.entry, token.written.data()) + " names no key in " + scope,
                what + " names no key in " + scope + "; add the key there, or mend the name", frame.entry,
                token.written.data());
  }
  if (w.marks.empty()) {
    const std::size_t keys =
        w.section.entries.size() + (w.defaults == nullptr ? 0 : w.defaults->entries.size());
    w.marks.assign(keys, 0);
    w.measures.assign(keys, {});
    // The value taken is being expanded too: naming it is a loop.
    const std::uint32_t own = look_up(w.section, w.defaults, key_name(w.entry)).flag;
    if (own != no_flag) w.marks[own] = expanding;
  }
  if (++w.work > w.limits.work) return fail_work(w);
  // A key walked before is read again, and so is every key below it.
  const bool again = (w.marks[target->flag] & (measured | expands_to_nothing)) != 0;
  if (again && ++w.repeated > w.limits.repeated) return fail_repeated(w);
  *skip = (w.marks[target->flag] & expands_to_nothing) != 0;
  if (*skip) return true;
  if ((w.marks[target->flag] & expanding) != 0) {
    const std::string what = reference_label(token.name);
    return fail(w, what + where(w, *frame.entry, token.written.data()) + " leads back to itself",
                what + " leads back to itself: " + key_words(w, *target->entry) +
                    " is being expanded already; a value can't take its own value",
                frame.entry, token.written.data());
  }
  if ((w.work += target->entry->raw_size) > w.limits.work) return fail_work(w);
  if (again && (w.repeated += target->entry->raw_size) > w.limits.repeated) return fail_repeated(w);
  return true;
}

// Steps over `target` when it was measured and naming it again stays
// within the limits: its text and work are added in one move.
bool step_over(Walk& w, const Target& target) {
  if ((w.marks[target.flag] & measured) == 0) return false;
  const Measure m = w.measures[target.flag];
  if (w.added + m.given > w.limits.text || w.work + m.work > w.limits.work ||
      w.repeated + m.work > w.limits.repeated) {
    return false;
  }
  w.added += m.given;
  w.work += m.work;
  w.repeated += m.work;
  return true;
}

// Puts `target` on the stack, to be read from its first line.
void push(std::deque<Frame>* stack, const Target& target) {
  stack->push_back(Frame{target.entry, value_lines(*target.entry), {}, target.flag});
}

bool walk(Walk& w, std::deque<Frame>* stack, const TextSink* sink);

// Walks the expansion of `target`, just named by the value taken, as the
// expansion would, but gives no text: so a reference whose text would pass
// a limit is refused before any of it is made. A key is measured the first
// time it is walked; named again, it is stepped over in one move unless a
// limit falls inside it. Returns false at the first fault the expansion
// would meet.
bool measure(Walk& w, const Target& target) {
  if (step_over(w, target)) return true;
  std::deque<Frame> stack;
  w.marks[target.flag] = expanding;
  w.measures[target.flag] = {};
  push(&stack, target);
  return walk(w, &stack, nullptr);
}

// The one walk of an expansion, from the frame on top of `stack` to the end
// of the frame at its bottom. It reads each value line by line and token by
// token, and goes down into each reference it takes. With no `sink` it
// counts: each key's text and work go to its Measure and to the walk's
// totals, each reference is checked, and a key measured before is stepped
// over. With a sink it writes: each piece of text goes to the sink, and
// each reference of the value taken is measured before its text is given,
// so that below it nothing needs checking.
bool walk(Walk& w, std::deque<Frame>* stack, const TextSink* sink) {
  const bool counting = sink == nullptr;
  // A piece of text: counted where its key's text is measured, or written.
  const auto give = [&](std::string_view text, bool made) {
    if (counting) {
      if ((w.added += text.size()) > w.limits.text) return false;
      w.measures[stack->back().flag].given += static_cast<std::uint32_t>(text.size());
    } else {
      (*sink)(text, made ? nullptr : stack->back().entry);
    }
    return true;
  };
  // The frame on top is read to its end: a key counted is measured, and
  // what it gave and cost goes to the key that named it.
  const auto leave = [&] {
    const Frame done = stack->back();
    stack->pop_back();
    if (!counting) {
      if (done.flag != no_flag) w.marks[done.flag] &= static_cast<std::uint8_t>(~expanding);
      return;
    }
    const Measure m = w.measures[done.flag];
    w.marks[done.flag] = m.given == 0 ? expands_to_nothing : measured;
    if (stack->empty()) return;
    Measure& parent = w.measures[stack->back().flag];
    parent.given += m.given;
    if (m.given != 0) parent.work += done.entry->raw_size + m.work;
  };
  while (true) {
    Frame& frame = stack->back();
    if (!frame.in_line) {
      std::string_view next;
      if (!next_value_line(frame.cursor, &next)) {
        leave();
        if (stack->empty()) return true;
        continue;
      }
      if (frame.had_line && !give("\n", true)) return fail_text(w);
      frame.had_line = true;
      frame.in_line = true;
      frame.line = next;
    }
    if (frame.line.empty()) {
      frame.in_line = false;
      continue;
    }
    const ValueToken token = first_token(frame.line);
    if (token.kind == ValueToken::Kind::stray) return fail_stray(w, frame);
    frame.line.remove_prefix(token.written.size());
    if (token.kind != ValueToken::Kind::reference) {
      const std::string_view text =
          token.kind == ValueToken::Kind::text ? token.written : token.written.substr(0, 1);
      if (!give(text, false)) return fail_text(w);
      continue;
    }
    Target target;
    if (counting || stack->size() == 1) {
      bool skip = false;
      if (!take_reference(w, frame, token, &target, &skip)) return false;
      if (counting) w.measures[frame.flag].work += 1;
      if (skip) continue;
      if (counting && step_over(w, target)) {
        const Measure m = w.measures[target.flag];
        w.measures[frame.flag].given += m.given;
        w.measures[frame.flag].work += target.entry->raw_size + m.work;
        continue;
      }
      if (!counting && !measure(w, target)) return false;
    } else {
      // Measured already: the key exists, and there is no loop below.
      target = look_up(w.section, w.defaults, token.name);
    }
    if (counting) {
      w.measures[target.flag] = {};
      w.marks[target.flag] = expanding;
    } else {
      if ((w.marks[target.flag] & expands_to_nothing) != 0) continue;
      w.marks[target.flag] |= expanding;
    }
    push(stack, target);
  }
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
                const TextSink& sink, ValueFault* err, const SubstitutionLimits& limits) {
  const ConfigSection* defaults = find_section(config, default_section);
  if (defaults == &section) defaults = nullptr;
  Walk w{section, defaults, entry, limits, err, {}, {}, 0, 0, 0};

  // The value's own text goes to the sink as it is read. Each reference in
  // it is measured first, which finds any fault below it; only then is its
  // text given, by a walk that needs no checks.
  std::deque<Frame> stack;
  stack.push_back(Frame{&entry, value_lines(entry), {}, no_flag});
  return walk(w, &stack, &sink);
}

}  // namespace bitloom
