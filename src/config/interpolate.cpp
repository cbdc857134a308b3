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
  std::size_t pos = 0;
  std::string out;
};

std::string where(const ConfigEntry& entry) {
  return "in " + quote(entry.key) + " (line " + std::to_string(entry.line) + ")";
}

}  // namespace

bool substitute(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                std::string* out, std::string* err) {
  // Each key is expanded once and then reused, which keeps the work in
  // proportion to the text produced even when a key is named many times.
  std::map<std::string, std::string> done;
  std::set<std::string> in_progress;
  std::size_t added = 0;

  std::vector<Frame> stack;
  stack.push_back(Frame{&entry, to_lower(entry.key), 0, {}});
  in_progress.insert(stack.back().lower_key);

  const auto append_reference = [&](std::string& to, const std::string& text) {
    added += text.size();
    if (added > substitution_limit) {
      *err = "substitution makes the value longer than " +
             std::to_string(substitution_limit >> 20) + " MiB";
      return false;
    }
    to += text;
    return true;
  };

  while (true) {
    Frame& frame = stack.back();
    const std::string& text = frame.entry->value;
    const std::size_t percent = text.find('%', frame.pos);
    frame.out.append(text, frame.pos,
                     (percent == std::string::npos ? text.size() : percent) - frame.pos);

    if (percent == std::string::npos) {
      in_progress.erase(frame.lower_key);
      std::string finished = std::move(frame.out);
      std::string key = std::move(frame.lower_key);
      stack.pop_back();
      if (stack.empty()) {
        *out = std::move(finished);
        return true;
      }
      if (!append_reference(stack.back().out, finished)) return false;
      done.emplace(std::move(key), std::move(finished));
      continue;
    }

    if (text.compare(percent, 2, "%%") == 0) {
      frame.out += '%';
      frame.pos = percent + 2;
      continue;
    }
    const std::size_t close = text.find(')', percent);
    if (text.compare(percent, 2, "%(") != 0 || close == std::string::npos || close == percent + 2 ||
        text.compare(close, 2, ")s") != 0) {
      *err = "a '%' must be written '%%' or start '%(name)s', got " +
             quote(text.substr(percent, 12), 12) + " " + where(*frame.entry);
      return false;
    }
    const std::string name = text.substr(percent + 2, close - percent - 2);
    const std::string lower_name = to_lower(name);
    frame.pos = close + 2;

    if (const auto hit = done.find(lower_name); hit != done.end()) {
      if (!append_reference(frame.out, hit->second)) return false;
      continue;
    }
    if (in_progress.count(lower_name) != 0) {
      *err = "%(" + name + ")s " + where(*frame.entry) + " leads back to itself";
      return false;
    }
    const ConfigEntry* target = find_entry(config, section, lower_name);
    if (target == nullptr) {
      *err = "%(" + name + ")s " + where(*frame.entry) + " names no key in [" + section.name +
             "] or [DEFAULT]";
      return false;
    }
    in_progress.insert(lower_name);
    stack.push_back(Frame{target, lower_name, 0, {}});
  }
}

}  // namespace bitloom
