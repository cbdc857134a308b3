#include "config/lint.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "config/interpolate.h"
#include "config/names.h"
#include "text_util.h"

namespace bitloom {
namespace {

// `text` with ASCII letters in lower case and, when `blanks` is false,
// without its blanks.
std::string folded(std::string_view text, bool blanks) {
  std::string out;
  for (const char c : to_lower(text)) {
    if (blanks || !is_blank(c)) out += c;
  }
  return out;
}

// One typo: one character inserted, deleted or changed, or two neighbours
// swapped ("Bnak0").
bool one_typo(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.size() - b.size() > 1 || a == b) return false;
  std::size_t i = 0;
  while (i < b.size() && a[i] == b[i]) ++i;
  if (a.size() != b.size()) return a.substr(i + 1) == b.substr(i);
  if (a.substr(i + 1) == b.substr(i + 1)) return true;
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
}

// Whether `name` is a slip for `target`: for a section (whose names count
// case and blanks), a difference in case or blanks alone, or one typo; for a
// key (compared without regard to case), one typo.
bool near_miss(std::string_view name, std::string_view target, bool section) {
  if (name == target || name.size() > target.size() + 8) return false;
  if (!section) return one_typo(to_lower(name), to_lower(target));
  return folded(name, false) == folded(target, false) || one_typo(folded(name, true), folded(target, true));
}

// How `name` slips from `target`, in words that end just before the target.
std::string slip_words(std::string_view name, std::string_view target, bool section) {
  if (section && to_lower(name) == to_lower(target)) return "differs only in case from";
  if (section && folded(name, false) == folded(target, false)) return "differs only in blanks from";
  return "is one typo away from";
}

// The sections a run reads by name, which a header may slip from.
std::vector<std::string_view> read_sections() { return {main_section, bank_sections[0], bank_sections[1]}; }

// Marks the keys that some %(name)s names, anywhere in the file: remarks
// and sections no run reads included, since a helper may be kept for a
// section still to come. `keys` is sorted; `named` runs beside it.
void mark_helpers(std::string_view text, const std::vector<std::string>& keys, std::vector<bool>* named) {
  const std::size_t longest =
      keys.empty() ? 0 : std::max_element(keys.begin(), keys.end(), [](auto& a, auto& b) {
                           return a.size() < b.size();
                         })->size();
  while (!text.empty()) {
    std::size_t next = 0;
    std::string_view line = text.substr(0, line_length(text, &next));
    text.remove_prefix(next);
    while (!line.empty()) {
      const ValueToken token = first_token(line);
      line.remove_prefix(token.written.size());
      if (token.kind != ValueToken::Kind::reference || token.name.size() > longest) continue;
      const auto at = std::lower_bound(keys.begin(), keys.end(), to_lower(token.name));
      if (at != keys.end() && *at == to_lower(token.name))
        (*named)[static_cast<std::size_t>(at - keys.begin())] = true;
    }
  }
}

}  // namespace

void warn_about_near_misses(const Config& config, Diagnostics* diagnostics) {
  struct Warning {
    std::size_t line;
    std::size_t column;
    std::string message;
    std::string key;  // lower case, for a key: no warning when some %(name)s names it
  };
  std::vector<Warning> warnings;
  const std::string_view text = config.text.view();
  const ConfigSection* main = find_section(config, main_section);
  const bool has_main = main != nullptr;
  // Without pack the run stops too, and its error points at a near miss.
  const bool has_pack = main == nullptr || find_entry(config, *main, pack_key) != nullptr;
  const std::vector<std::string_view> targets = read_sections();
  for (const SectionHeader& header : config.headers) {
    const std::string_view name = header_name(header);
    if (std::find(targets.begin(), targets.end(), name) != targets.end()) continue;
    // A slip for Main (4 letters) or Bank0 (5) has 3 to 6 that aren't blanks.
    const auto solid = static_cast<std::size_t>(
        std::count_if(name.begin(), name.end(), [](char c) { return !is_blank(c); }));
    if (solid < 3 || solid > 6) continue;
    // A slip of case or blanks alone is the likelier one: [bank1] is Bank1's.
    std::string_view slip;
    for (const std::string_view target : targets) {
      if (folded(name, false) == folded(target, false)) slip = target;
    }
    for (const std::string_view target : targets) {
      if (slip.empty() && near_miss(name, target, true)) slip = target;
    }
    // Without [Main] the run stops, and its error points at the near miss.
    if (slip.empty() || (slip == main_section && !has_main)) continue;
    warnings.push_back({header.line, column_in(text, header.name - 1),
                        "section [" + std::string(name) + "] is never read: it " +
                            slip_words(name, slip, true) + " [" + std::string(slip) +
                            "]; section names are matched exactly",
                        ""});
  }
  // The keys a run reads, in lower case as keys are compared: pack first.
  std::vector<std::string> keys = {std::string(pack_key)};
  for (std::size_t d = 0; d < digits_per_bank; ++d) keys.push_back(to_lower(digit_key(d)));
  const std::string digit_stem = to_lower(digit_key_stem);
  for (const std::string_view section_name : {default_section, targets[0], targets[1], targets[2]}) {
    const ConfigSection* section = find_section(config, section_name);
    if (section == nullptr) continue;
    for (const ConfigEntry& entry : section->entries) {
      // A slip for pack (4 letters) or Digit1 (6) has 3 to 7.
      if (entry.key_size < 3 || entry.key_size > 7) continue;
      const std::string lower = to_lower(key_name(entry));
      if (std::find(keys.begin(), keys.end(), lower) != keys.end()) continue;
      std::string message;
      if (lower == digit_stem + "0" || lower == digit_stem + std::to_string(digits_per_bank + 1)) {
        message =
            "is never read: digits are numbered " + digit_key(0) + " to " + digit_key(digits_per_bank - 1);
      } else {
        for (std::size_t k = 0; k < keys.size(); ++k) {
          if (k == 0 && !has_pack) continue;
          if (one_typo(lower, keys[k])) {
            message = "is never read: it is one typo away from " +
                      quote(k == 0 ? std::string(pack_key) : digit_key(k - 1));
            break;
          }
        }
      }
      if (message.empty()) continue;
      warnings.push_back({entry.line, column_in(text, entry.key),
                          "key " + quote(key_name(entry)) + " in [" + section->name + "] " + message, lower});
    }
  }
  if (warnings.empty()) return;

  // A key named by some %(name)s is a helper of the file's own.
  std::vector<std::string> warned;
  for (const Warning& warning : warnings) {
    if (!warning.key.empty()) warned.push_back(warning.key);
  }
  std::sort(warned.begin(), warned.end());
  warned.erase(std::unique(warned.begin(), warned.end()), warned.end());
  std::vector<bool> helper(warned.size(), false);
  if (!warned.empty()) mark_helpers(text, warned, &helper);

  std::sort(warnings.begin(), warnings.end(),
            [](const Warning& a, const Warning& b) { return a.line < b.line; });
  for (Warning& warning : warnings) {
    if (!warning.key.empty()) {
      const auto at = std::lower_bound(warned.begin(), warned.end(), warning.key);
      if (helper[static_cast<std::size_t>(at - warned.begin())]) continue;
    }
    add_warning(diagnostics, warning.line, warning.column, std::move(warning.message));
  }
}

void note_near_misses_of_main(const Config& config, Diagnostics* diagnostics) {
  for (const SectionHeader& header : config.headers) {
    const std::string_view name = header_name(header);
    if (near_miss(name, main_section, true)) {
      add_note(diagnostics, header.line, column_in(config.text.view(), header.name - 1),
               "[" + std::string(name) + "] " + slip_words(name, main_section, true) + " [" +
                   std::string(main_section) + "]");
    }
  }
}

void note_near_misses_of_pack(const Config& config, const ConfigSection& main, Diagnostics* diagnostics) {
  for (const ConfigSection* section : {&main, find_section(config, default_section)}) {
    if (section == nullptr) continue;
    for (const ConfigEntry& entry : section->entries) {
      if (near_miss(key_name(entry), pack_key, false)) {
        add_note(diagnostics, entry.line, column_in(config.text.view(), entry.key),
                 quote(key_name(entry)) + " " + slip_words(key_name(entry), pack_key, false) + " " +
                     quote(pack_key));
      }
    }
  }
}

}  // namespace bitloom
