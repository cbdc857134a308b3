#include "config/interpolate.h"

#include <map>
#include <set>
#include <vector>

#include "text_util.h"

namespace bitloom {
namespace {

// One value being expanded. The expansion runs on an explicit stack rather
// than by recursion, so a chain of thousands of references can't overflow
// the call stack.
struct Frame {
  const ConfigEntry* entry;
  std::string lower_key;
  ValueLineCursor cursor;
  std::string_view line;  // what is left of the current line
  bool in_line = false;   // `line` is being read
  bool had_line = false;  // a line break goes before the next line
  std::string out;        // unused by the value taken, which goes to the sink
};

Frame frame_for(const ConfigEntry& entry, std::string lower_key) {
  return Frame{&entry, std::move(lower_key), value_lines(entry), {}, false, false, {}};
}

std::string where(const ConfigEntry& entry) {
  return "in " + quote(entry.key) + " (line " + std::to_string(entry.line) + ")";
}

}  // namespace

bool substitute(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                const TextSink& sink, std::string* err) {
  // Each referenced key is expanded once and then reused, which keeps the
  // work in proportion to the text produced even when a key is named often.
  std::map<std::string, std::string> done;
  std::set<std::string> in_progress;
  std::size_t added = 0;

  std::vector<Frame> stack;
  stack.push_back(frame_for(entry, to_lower(entry.key)));
  in_progress.insert(stack.back().lower_key);

  const auto emit = [&](std::string_view text) {
    if (stack.size() == 1) {
      sink(text);
    } else {
      stack.back().out += text;
    }
  };
  const auto emit_reference = [&](std::string_view text) {
    added += text.size();
    if (added > substitution_limit) {
      *err = "substitution makes the value longer than " + std::to_string(substitution_limit >> 20) + " MiB";
      return false;
    }
    emit(text);
    return true;
  };

  while (true) {
    Frame& frame = stack.back();
    if (!frame.in_line) {
      std::string_view next;
      if (!next_value_line(frame.cursor, &next)) {
        in_progress.erase(frame.lower_key);
        std::string finished = std::move(frame.out);
        std::string key = std::move(frame.lower_key);
        stack.pop_back();
        if (stack.empty()) return true;
        if (!emit_reference(finished)) return false;
        done.emplace(std::move(key), std::move(finished));
        continue;
      }
      if (frame.had_line) emit("\n");
      frame.had_line = true;
      frame.in_line = true;
      frame.line = next;
    }

    // A reference never spans lines: a line break can't stand in a key name.
    const std::string_view text = frame.line;
    const std::size_t percent = text.find('%');
    emit(text.substr(0, percent));
    if (percent == std::string_view::npos) {
      frame.in_line = false;
      continue;
    }
    if (text.compare(percent, 2, "%%") == 0) {
      emit("%");
      frame.line.remove_prefix(percent + 2);
      continue;
    }
    const std::size_t close = text.find(')', percent);
    if (text.compare(percent, 2, "%(") != 0 || close == std::string_view::npos || close == percent + 2 ||
        text.compare(close, 2, ")s") != 0) {
      *err = "a '%' must be written '%%' or start '%(name)s', got " + quote(text.substr(percent, 12), 12) +
             " " + where(*frame.entry);
      return false;
    }
    const std::string name(text.substr(percent + 2, close - percent - 2));
    const std::string lower_name = to_lower(name);
    frame.line.remove_prefix(close + 2);

    if (const auto hit = done.find(lower_name); hit != done.end()) {
      if (!emit_reference(hit->second)) return false;
      continue;
    }
    if (in_progress.count(lower_name) != 0) {
      *err = "%(" + name + ")s " + where(*frame.entry) + " leads back to itself";
      return false;
    }
    const ConfigEntry* target = find_entry(config, section, lower_name);
    if (target == nullptr) {
      *err =
          "%(" + name + ")s " + where(*frame.entry) + " names no key in [" + section.name + "] or [DEFAULT]";
      return false;
    }
    in_progress.insert(lower_name);
    stack.push_back(frame_for(*target, lower_name));
  }
}

}  // namespace bitloom
