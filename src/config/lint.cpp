#include "config/lint.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/interpolate.h"
#include "config/names.h"
#include "config/pasted_shape.h"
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

}  // namespace

bool near_miss(std::string_view name, std::string_view target, bool section) {
  if (name == target || name.size() > target.size() + 8) return false;
  if (!section) return one_typo(to_lower(name), to_lower(target));
  return folded(name, false) == folded(target, false) || one_typo(folded(name, true), folded(target, true));
}

std::string slip_words(std::string_view name, std::string_view target, bool section) {
  if (section && to_lower(name) == to_lower(target)) return "differs only in case from";
  if (section && folded(name, false) == folded(target, false)) return "differs only in blanks from";
  return "is one typo away from";
}

namespace {

// What a name is told that is `target` once the non-breaking spaces at its
// ends are dropped: that it isn't read so, and what it holds. A plain space
// mends a key, whose blanks at the ends don't count, but not a section,
// whose name is matched exactly: it is written out whole.
std::string no_break_space_words(std::string_view name, std::string_view target, bool section) {
  return "is never read as " + std::string(target) + ": " +
         (section ? no_break_space_hint(name, "write the header as " + std::string(target))
                  : no_break_space_hint(name));
}

// Whether `name` holds a non-breaking space at an end, and is `target`,
// compared as `section` says, once those are dropped.
bool no_break_space_slip(std::string_view name, std::string_view target, bool section) {
  const std::string_view bare = trim_no_break_spaces(name);
  return bare.size() != trim_blanks(name).size() &&
         (section ? bare == target : to_lower(bare) == to_lower(target));
}

// The sections a run reads by name, which a header may slip from.
std::vector<std::string_view> read_sections() { return {main_section, bank_sections[0], bank_sections[1]}; }

// Marks the keys that some %(name)s names anywhere in the file, remarks and
// sections no run reads included: a name written out in a reference is
// meant, wherever it stands. `keys` is sorted; `named` runs beside it.
void mark_helpers(std::string_view text, const std::vector<std::string>& keys, std::vector<bool>* named) {
  std::size_t longest = 0;
  for (const std::string& key : keys) longest = std::max(longest, key.size());
  while (!text.empty()) {
    std::size_t next = 0;
    std::string_view line = text.substr(0, line_length(text, &next));
    text.remove_prefix(next);
    while (!line.empty()) {
      const ValueToken token = first_token(line);
      line.remove_prefix(token.written.size());
      if (token.kind != ValueToken::Kind::reference || token.name.size() > longest) continue;
      const std::string name = to_lower(token.name);
      const auto at = std::lower_bound(keys.begin(), keys.end(), name);
      if (at != keys.end() && *at == name) (*named)[static_cast<std::size_t>(at - keys.begin())] = true;
    }
  }
}

}  // namespace

void warn_about_near_misses(const Config& config, Diagnostics* diagnostics) {
  // A slip found. Its message is made only when it is shown: a file may
  // hold a great many slips, and each kind shows only the first few.
  enum class SlipKind {
    typo,       // one typo from a name that is read
    numbered,   // Digit0 or Digit9, rather than a typo
    no_break,   // a name that is read, with a non-breaking space at an end
    misplaced,  // a digit under [Main], its bank's header left out
    c_array,    // "const uint8_t digit2[]", pasted from C
  };
  struct Slip {
    std::uint32_t line;
    const char* at;                // where the name stands, for the column
    std::string_view name;         // as the file spells it
    std::string_view target;       // a section's: the name it slips from
    const ConfigSection* section;  // a key's: where it stands; null for a section
    SlipKind kind;
    std::size_t key;  // a key's typo or no_break: the place in `keys` of the key it slips from; a
                      // section's: the place in `targets` of a second name it is one typo from, or 0
  };
  std::vector<Slip> slips;
  const std::string_view text = config.text.view();
  const ConfigSection* main = find_section(config, main_section);
  const bool has_main = main != nullptr;
  // Without pack the run stops too, and its error points at a near miss.
  const bool has_pack = main == nullptr || find_entry(config, *main, pack_key) != nullptr;
  const std::vector<std::string_view> targets = read_sections();
  for (const SectionHeader& header : config.headers) {
    const std::string_view name = header_name(header);
    if (std::find(targets.begin(), targets.end(), name) != targets.end()) continue;
    // Without [Main] the run stops, and its error points at the slip.
    const auto spaced = std::find_if(targets.begin(), targets.end(), [&](std::string_view target) {
      return no_break_space_slip(name, target, true) && (target != main_section || has_main);
    });
    if (spaced != targets.end()) {
      slips.push_back({header.line, header.name - 1, name, *spaced, nullptr, SlipKind::no_break, 0});
      continue;
    }
    // A slip for Main (4 letters) or Bank0 (5) has 3 to 6 that aren't blanks.
    const auto solid = static_cast<std::size_t>(
        std::count_if(name.begin(), name.end(), [](char c) { return !is_blank(c); }));
    if (solid < 3 || solid > 6) continue;
    // A slip of case or blanks alone is the likelier one: [bank1] is Bank1's.
    std::string_view slip;
    for (const std::string_view target : targets) {
      if (folded(name, false) == folded(target, false)) slip = target;
    }
    // A typo may be as near to two names: [Bank2] to Bank0 and to Bank1.
    // The second is kept as its place in `targets` (0 for none: Main
    // comes first).
    std::size_t also = 0;
    if (slip.empty()) {
      for (std::size_t t = 0; t < targets.size(); ++t) {
        if (!near_miss(name, targets[t], true)) continue;
        if (slip.empty()) {
          slip = targets[t];
        } else {
          also = t;
        }
      }
    }
    // Without [Main] the run stops, and its error points at the near miss.
    if (slip.empty() || (slip == main_section && !has_main)) continue;
    slips.push_back({header.line, header.name - 1, name, slip, nullptr, SlipKind::typo, also});
  }
  // The keys a run reads, in lower case as keys are compared: pack first.
  std::vector<std::string> keys = {std::string(pack_key)};
  for (std::size_t d = 0; d < digits_per_bank; ++d) keys.push_back(to_lower(digit_key(d)));
  const std::string digit_stem = to_lower(digit_key_stem);
  for (const std::string_view section_name : {default_section, targets[0], targets[1], targets[2]}) {
    const ConfigSection* section = find_section(config, section_name);
    if (section == nullptr) continue;
    for (const ConfigEntry& entry : section->entries) {
      if (section_name != default_section && key_name(entry).ends_with(']')) {
        slips.push_back({entry.line, entry.key, key_name(entry), {}, section, SlipKind::c_array, 0});
        continue;
      }
      // Before the typos, so that a key gets one warning: pack is read
      // from [Main], the digits from the banks, and DEFAULT gives both.
      // Without pack the run stops, and its error points at the slip.
      // Most names hold no such space: the read keys are searched only for
      // one that does.
      const std::string_view name = key_name(entry);
      const auto read = trim_no_break_spaces(name).size() == name.size()
                            ? keys.end()
                            : std::find_if(keys.begin(), keys.end(), [&](const std::string& key) {
                                return no_break_space_slip(name, key, false);
                              });
      if (read != keys.end()) {
        const bool is_pack = read == keys.begin();
        const bool read_here = section_name == default_section || (section_name == main_section) == is_pack;
        if (read_here && (has_pack || !is_pack)) {
          const auto key = static_cast<std::size_t>(read - keys.begin());
          slips.push_back({entry.line, entry.key, key_name(entry), {}, section, SlipKind::no_break, key});
        }
        continue;
      }
      // A slip for pack (4 letters) or Digit1 (6) has 3 to 7.
      if (entry.key_size < 3 || entry.key_size > 7) continue;
      const std::string lower = to_lower(key_name(entry));
      if (const auto exact = std::find(keys.begin(), keys.end(), lower); exact != keys.end()) {
        if (section_name == main_section && exact != keys.begin()) {
          slips.push_back({entry.line, entry.key, key_name(entry), {}, section, SlipKind::misplaced, 0});
        }
        continue;
      }
      std::size_t key = keys.size();
      SlipKind kind = SlipKind::typo;
      if (lower == digit_stem + "0" || lower == digit_stem + std::to_string(digits_per_bank + 1)) {
        kind = SlipKind::numbered;
        key = 0;
      } else {
        for (std::size_t k = 0; k < keys.size() && key == keys.size(); ++k) {
          if ((k != 0 || has_pack) && one_typo(lower, keys[k])) key = k;
        }
      }
      if (key == keys.size()) continue;
      slips.push_back({entry.line, entry.key, key_name(entry), {}, section, kind, key});
    }
  }
  if (slips.empty()) return;

  // A key named by some %(name)s is a helper of the file's own.
  std::vector<std::string> warned;
  for (const Slip& slip : slips) {
    if (slip.section != nullptr) warned.push_back(to_lower(slip.name));
  }
  std::sort(warned.begin(), warned.end());
  warned.erase(std::unique(warned.begin(), warned.end()), warned.end());
  std::vector<bool> helper(warned.size(), false);
  if (!warned.empty()) mark_helpers(text, warned, &helper);

  // Each header and key has a line of its own, so the order is the file's.
  std::sort(slips.begin(), slips.end(), [](const Slip& a, const Slip& b) { return a.line < b.line; });
  for (const Slip& slip : slips) {
    if (slip.section == nullptr) {
      if (!shows_warning(diagnostics, WarningKind::section_near_miss)) {
        count_warning(diagnostics, WarningKind::section_near_miss);
        continue;
      }
      if (slip.kind == SlipKind::no_break) {
        add_warning(diagnostics, WarningKind::section_near_miss, slip.line, column_in(text, slip.at),
                    "section " + section_label(slip.name) + " " +
                        no_break_space_words(slip.name, section_label(slip.target), true));
        continue;
      }
      add_warning(diagnostics, WarningKind::section_near_miss, slip.line, column_in(text, slip.at),
                  "section " + section_label(slip.name) + " is never read: it " +
                      slip_words(slip.name, slip.target, true) + " [" + std::string(slip.target) + "]" +
                      (slip.key == 0 ? "" : " and [" + std::string(targets[slip.key]) + "]") +
                      "; section names are matched exactly");
      continue;
    }
    const auto at = std::lower_bound(warned.begin(), warned.end(), to_lower(slip.name));
    if (helper[static_cast<std::size_t>(at - warned.begin())]) continue;
    if (!shows_warning(diagnostics, WarningKind::key_near_miss)) {
      count_warning(diagnostics, WarningKind::key_near_miss);
      continue;
    }
    std::string why = "is never read: ";
    if (slip.kind == SlipKind::no_break) {
      why = no_break_space_words(
          slip.name, quote(slip.key == 0 ? std::string(pack_key) : digit_key(slip.key - 1)), false);
    } else if (slip.kind == SlipKind::numbered) {
      why += "digits are numbered " + digit_key(0) + " to " + digit_key(digits_per_bank - 1);
    } else if (slip.kind == SlipKind::misplaced) {
      why += "digits are read from " + section_label(bank_sections[0]) + " and " +
             section_label(bank_sections[1]) + "; is a header missing above it?";
    } else if (slip.kind == SlipKind::c_array) {
      why += "it looks like a C array; write its items as the value of " + digit_key(0) + " to " +
             digit_key(digits_per_bank - 1);
    } else {
      why += "it is one typo away from " +
             quote(slip.key == 0 ? std::string(pack_key) : digit_key(slip.key - 1));
    }
    add_warning(diagnostics, WarningKind::key_near_miss, slip.line, column_in(text, slip.at),
                "key " + quote(slip.name) + " in [" + slip.section->name + "] " + why);
  }
}

void note_near_misses_of_main(const Config& config, Diagnostics* diagnostics) {
  for (const SectionHeader& header : config.headers) {
    const std::string_view name = header_name(header);
    std::string words;
    if (no_break_space_slip(name, main_section, true)) {
      words = no_break_space_words(name, section_label(main_section), true);
    } else if (near_miss(name, main_section, true)) {
      words = slip_words(name, main_section, true) + " [" + std::string(main_section) + "]";
    }
    if (!words.empty()) {
      add_note(diagnostics, header.line, column_in(config.text.view(), header.name - 1),
               section_label(name) + " " + words);
    }
  }
}

void note_near_misses_of_pack(const Config& config, const ConfigSection& main, Diagnostics* diagnostics) {
  for (const ConfigSection* section : {&main, find_section(config, default_section)}) {
    if (section == nullptr) continue;
    for (const ConfigEntry& entry : section->entries) {
      std::string words;
      if (no_break_space_slip(key_name(entry), pack_key, false)) {
        words = no_break_space_words(key_name(entry), quote(pack_key), false);
      } else if (near_miss(key_name(entry), pack_key, false)) {
        words = slip_words(key_name(entry), pack_key, false) + " " + quote(pack_key);
      }
      if (!words.empty()) {
        add_note(diagnostics, entry.line, column_in(config.text.view(), entry.key),
                 quote(key_name(entry)) + " " + words);
      }
    }
  }
}

}  // namespace bitloom
