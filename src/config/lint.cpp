#include "config/lint.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/interpolate.h"
#include "config/names.h"
#include "config/pasted_shape.h"
#include "core/text_util.h"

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

// True when `name` can hold no non-breaking space at an end, without
// trimming it: each such space begins with a byte past ASCII, and a name
// whose first and last bytes are ASCII and no blanks has none there. Most
// names are so passed by.
bool plain_ends(std::string_view name) {
  const auto plain = [](char c) { return static_cast<unsigned char>(c) < 0x80 && !is_blank(c); };
  return !name.empty() && plain(name.front()) && plain(name.back());
}

// Whether `name` holds a non-breaking space at an end, and is `target`,
// compared as `section` says, once those are dropped.
bool no_break_space_slip(std::string_view name, std::string_view target, bool section) {
  if (plain_ends(name)) return false;
  const std::string_view bare = trim_no_break_spaces(name);
  return bare.size() != trim_blanks(name).size() &&
         (section ? bare == target : to_lower(bare) == to_lower(target));
}

// The sections a run reads by name, which a header may slip from.
std::vector<std::string_view> read_sections() { return {main_section, bank_sections[0], bank_sections[1]}; }

// `names` in lower case.
std::vector<std::string> lower_names(const std::vector<std::string_view>& names) {
  std::vector<std::string> lower;
  for (const std::string_view name : names) lower.push_back(to_lower(name));
  return lower;
}

// The keys a run reads, in lower case as keys are compared: pack first,
// then Digit1 to Digit8, so that place k + 1 is digit k's.
std::vector<std::string> read_keys() {
  std::vector<std::string> keys = {std::string(pack_key)};
  for (std::size_t d = 0; d < digits_per_bank; ++d) keys.push_back(to_lower(digit_key(d)));
  return keys;
}

// A read key by its place in read_keys(), as the file would spell it.
std::string read_key_label(std::size_t place) {
  return place == 0 ? std::string(pack_key) : digit_key(place - 1);
}

// ASCII `c` in lower case.
char lower_letter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// False when a name of at least two characters whose first two, in lower
// case, are `first` and `second` can be neither `key` nor one typo from it.
// One typo leaves a key's first letter in place, or its second, or moves
// one of them one place: a name that begins with neither of the key's
// first two letters, in either place, is passed by without comparing the
// rest. Most of a file's keys are so passed by.
bool may_slip_to(char first, char second, std::string_view key) {
  return first == key[0] || second == key[1] || first == key[1] || second == key[0];
}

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

// ------------------------------------------------------------ section slips

// A header that slips from a section a run reads. Its message is made only
// when it is shown: a file may hold a great many slips, and each kind shows
// only the first few.
struct SectionSlip {
  std::uint32_t line;
  const char* at;           // where its '[' stands, for the column
  std::string_view name;    // as the file spells it
  std::string_view target;  // the section it slips from
  std::string_view also;    // a second section it is one typo from too, or empty
  bool no_break;            // it is `target` but for a non-breaking space at an end
};

// The read section that `name` is but for a non-breaking space at an end,
// or empty. Without [Main] the run stops, and its error points at the slip.
std::string_view no_break_section(std::string_view name, const std::vector<std::string_view>& targets,
                                  bool has_main) {
  for (const std::string_view target : targets) {
    if (no_break_space_slip(name, target, true) && (target != main_section || has_main)) return target;
  }
  return {};
}

// The read sections, and the same in lower case, as a slip is compared.
struct SectionTargets {
  std::vector<std::string_view> names = read_sections();
  std::vector<std::string> lower = lower_names(names);
};

// The read section that `name` differs from in case or blanks alone, else
// the first it is one typo from, with a second one typo as near ([Bank2]
// to Bank0 and Bank1); false for none.
bool section_typo(std::string_view name, const SectionTargets& targets, std::string_view* target,
                  std::string_view* also) {
  // A slip for Main (4 letters) or Bank0 (5) has 3 to 6 that aren't blanks.
  const auto solid =
      static_cast<std::size_t>(std::count_if(name.begin(), name.end(), [](char c) { return !is_blank(c); }));
  if (solid < 3 || solid > 6) return false;
  // A slip of case or blanks alone begins, after its blanks, with the
  // section's first letter; a typo keeps one of its first two near the
  // start (may_slip_to). A name that does neither for any section is
  // passed by without folding it.
  const char first = lower_letter(name[0]);
  const char second = lower_letter(name[1]);
  const char first_solid =
      lower_letter(*std::find_if(name.begin(), name.end(), [](char c) { return !is_blank(c); }));
  const auto may_slip = [&](const std::string& lower) {
    return first_solid == lower[0] || may_slip_to(first, second, lower);
  };
  if (std::none_of(targets.lower.begin(), targets.lower.end(), may_slip)) return false;
  // A slip of case or blanks alone is the likelier one: [bank1] is Bank1's.
  const std::string bare = folded(name, false);
  for (std::size_t t = 0; t < targets.names.size(); ++t) {
    if (bare == targets.lower[t]) *target = targets.names[t];
  }
  if (!target->empty()) return true;
  // Not the name itself, nor one of case or blanks alone: one typo, in
  // lower case with the blanks kept.
  const std::string lower = to_lower(name);
  for (std::size_t t = 0; t < targets.names.size(); ++t) {
    if (name.size() > targets.names[t].size() + 8 || !one_typo(lower, targets.lower[t])) continue;
    if (target->empty()) {
      *target = targets.names[t];
    } else {
      *also = targets.names[t];
    }
  }
  return !target->empty();
}

// Every header that slips from a read section, in file order.
std::vector<SectionSlip> section_slips(const Config& config, bool has_main) {
  std::vector<SectionSlip> slips;
  const SectionTargets section_targets;
  const std::vector<std::string_view>& targets = section_targets.names;
  for (const SectionHeader& header : config.headers) {
    const std::string_view name = header_name(header);
    if (std::find(targets.begin(), targets.end(), name) != targets.end()) continue;
    if (const std::string_view spaced = no_break_section(name, targets, has_main); !spaced.empty()) {
      slips.push_back({header.line, header.name - 1, name, spaced, {}, true});
      continue;
    }
    std::string_view target;
    std::string_view also;
    // Without [Main] the run stops, and its error points at the near miss.
    if (!section_typo(name, section_targets, &target, &also) || (target == main_section && !has_main))
      continue;
    slips.push_back({header.line, header.name - 1, name, target, also, false});
  }
  return slips;
}

void warn_of_section_slip(const SectionSlip& slip, std::string_view text, Diagnostics* diagnostics) {
  if (!shows_warning(diagnostics, WarningKind::section_near_miss)) {
    count_warning(diagnostics, WarningKind::section_near_miss);
    return;
  }
  const std::string words = slip.no_break
                                ? no_break_space_words(slip.name, section_label(slip.target), true)
                                : "is never read: it " + slip_words(slip.name, slip.target, true) + " [" +
                                      std::string(slip.target) + "]" +
                                      (slip.also.empty() ? "" : " and [" + std::string(slip.also) + "]") +
                                      "; section names are matched exactly";
  add_warning(diagnostics, WarningKind::section_near_miss, slip.line, column_in(text, slip.at),
              "section " + section_label(slip.name) + " " + words);
}

// ---------------------------------------------------------------- key slips

enum class KeySlipKind {
  typo,       // one typo from a key that is read
  numbered,   // Digit0 or Digit9, rather than a typo
  no_break,   // a key that is read, with a non-breaking space at an end
  misplaced,  // a digit under [Main], its bank's header left out
  c_array,    // "const uint8_t digit2[]", pasted from C
};

// A key of a read section, or of DEFAULT, that slips from a key a run reads.
struct KeySlip {
  std::uint32_t line;
  const char* at;                // where the key stands, for the column
  std::string_view name;         // as the file spells it
  const ConfigSection* section;  // where it stands
  KeySlipKind kind;
  std::size_t read_key;  // typo and no_break: the place in read_keys() of the key it slips from
};

// The letters that stand first or second in any of `keys`, by byte.
std::array<bool, 256> lead_letters(const std::vector<std::string>& keys) {
  std::array<bool, 256> leads{};
  for (const std::string& key : keys) {
    leads[static_cast<unsigned char>(key[0])] = true;
    leads[static_cast<unsigned char>(key[1])] = true;
  }
  return leads;
}

// What a key slip's search needs of the file, made once.
struct KeySearch {
  std::vector<std::string> keys = read_keys();
  std::string digit_zero = to_lower(digit_key_stem) + "0";
  std::string digit_past = to_lower(digit_key_stem) + std::to_string(digits_per_bank + 1);
  bool has_pack = true;  // without pack the run stops, and its error points at a slip of it
  /// The letters that stand first or second in a read key: a name whose
  /// first two are none of them slips to no read key (may_slip_to).
  std::array<bool, 256> leads = lead_letters(keys);
};

// The place in `keys` of the read key that `name` is but for a
// non-breaking space at an end, or npos. Most names hold no such space:
// the read keys are searched only for one that does.
std::size_t no_break_key(std::string_view name, const std::vector<std::string>& keys) {
  if (plain_ends(name) || trim_no_break_spaces(name).size() == name.size()) return std::string_view::npos;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (no_break_space_slip(name, keys[k], false)) return k;
  }
  return std::string_view::npos;
}

// The slip of the key `entry` of the section named `section_name`, if it is one.
std::optional<KeySlip> key_slip(const ConfigEntry& entry, const ConfigSection& section,
                                std::string_view section_name, const KeySearch& search) {
  const std::string_view name = key_name(entry);
  const auto slip = [&](KeySlipKind kind, std::size_t read_key = 0) {
    return KeySlip{entry.line, entry.key, name, &section, kind, read_key};
  };
  if (section_name != default_section && name.ends_with(']')) return slip(KeySlipKind::c_array);
  // Before the typos, so that a key gets one warning: pack is read from
  // [Main], the digits from the banks, and DEFAULT gives both.
  if (const std::size_t read = no_break_key(name, search.keys); read != std::string_view::npos) {
    const bool is_pack = read == 0;
    const bool read_here = section_name == default_section || (section_name == main_section) == is_pack;
    if (read_here && (search.has_pack || !is_pack)) return slip(KeySlipKind::no_break, read);
    return std::nullopt;
  }
  // A slip for pack (4 letters) or Digit1 (6) has 3 to 7.
  if (entry.key_size < 3 || entry.key_size > 7) return std::nullopt;
  const char first = lower_letter(name[0]);
  const char second = lower_letter(name[1]);
  if (!search.leads[static_cast<unsigned char>(first)] && !search.leads[static_cast<unsigned char>(second)]) {
    return std::nullopt;
  }
  const auto may_slip = [&](const std::string& key) { return may_slip_to(first, second, key); };
  const std::string lower = to_lower(name);
  if (const auto exact = std::find(search.keys.begin(), search.keys.end(), lower);
      exact != search.keys.end()) {
    if (section_name == main_section && exact != search.keys.begin()) return slip(KeySlipKind::misplaced);
    return std::nullopt;
  }
  if (lower == search.digit_zero || lower == search.digit_past) return slip(KeySlipKind::numbered);
  for (std::size_t k = 0; k < search.keys.size(); ++k) {
    if ((k != 0 || search.has_pack) && may_slip(search.keys[k]) && one_typo(lower, search.keys[k])) {
      return slip(KeySlipKind::typo, k);
    }
  }
  return std::nullopt;
}

// Every key slip of DEFAULT and the read sections, in file order.
std::vector<KeySlip> key_slips(const Config& config, bool has_pack) {
  std::vector<KeySlip> slips;
  KeySearch search;
  search.has_pack = has_pack;
  const std::vector<std::string_view> sections = read_sections();
  for (const std::string_view section_name : {default_section, sections[0], sections[1], sections[2]}) {
    const ConfigSection* section = find_section(config, section_name);
    if (section == nullptr) continue;
    for (const ConfigEntry& entry : section->entries) {
      if (const std::optional<KeySlip> slip = key_slip(entry, *section, section_name, search)) {
        slips.push_back(*slip);
      }
    }
  }
  // Each key has a line of its own, so the order is the file's.
  std::sort(slips.begin(), slips.end(), [](const KeySlip& a, const KeySlip& b) { return a.line < b.line; });
  return slips;
}

// Why a key slip is never read, in the words after the key and its section.
std::string key_slip_words(const KeySlip& slip) {
  const std::string never = "is never read: ";
  switch (slip.kind) {
    case KeySlipKind::no_break:
      return no_break_space_words(slip.name, quote(read_key_label(slip.read_key)), false);
    case KeySlipKind::numbered:
      return never + "digits are numbered " + digit_key(0) + " to " + digit_key(digits_per_bank - 1);
    case KeySlipKind::misplaced:
      return never + "digits are read from " + section_label(bank_sections[0]) + " and " +
             section_label(bank_sections[1]) + "; is a header missing above it?";
    case KeySlipKind::c_array:
      return never + "it looks like a C array; write its items as the value of " + digit_key(0) + " to " +
             digit_key(digits_per_bank - 1);
    case KeySlipKind::typo:
      break;
  }
  return never + "it is one typo away from " + quote(read_key_label(slip.read_key));
}

// The names of the key slips, in lower case, sorted and without repeats,
// and beside them whether some %(name)s names each: such a key is a helper
// of the file's own, not a slip.
struct Helpers {
  std::vector<std::string> names;
  std::vector<bool> named;
};

Helpers find_helpers(const std::vector<KeySlip>& slips, std::string_view text) {
  Helpers helpers;
  for (const KeySlip& slip : slips) helpers.names.push_back(to_lower(slip.name));
  std::sort(helpers.names.begin(), helpers.names.end());
  helpers.names.erase(std::unique(helpers.names.begin(), helpers.names.end()), helpers.names.end());
  helpers.named.assign(helpers.names.size(), false);
  if (!helpers.names.empty()) mark_helpers(text, helpers.names, &helpers.named);
  return helpers;
}

void warn_of_key_slip(const KeySlip& slip, const Helpers& helpers, std::string_view text,
                      Diagnostics* diagnostics) {
  const auto at = std::lower_bound(helpers.names.begin(), helpers.names.end(), to_lower(slip.name));
  if (helpers.named[static_cast<std::size_t>(at - helpers.names.begin())]) return;
  if (!shows_warning(diagnostics, WarningKind::key_near_miss)) {
    count_warning(diagnostics, WarningKind::key_near_miss);
    return;
  }
  add_warning(diagnostics, WarningKind::key_near_miss, slip.line, column_in(text, slip.at),
              "key " + quote(slip.name) + " in [" + slip.section->name + "] " + key_slip_words(slip));
}

}  // namespace

void warn_about_near_misses(const Config& config, Diagnostics* diagnostics) {
  const ConfigSection* main = find_section(config, main_section);
  // Without pack the run stops too, and its error points at a near miss.
  const bool has_pack = main == nullptr || find_entry(config, *main, pack_key) != nullptr;
  const std::vector<SectionSlip> sections = section_slips(config, main != nullptr);
  const std::vector<KeySlip> keys = key_slips(config, has_pack);
  if (sections.empty() && keys.empty()) return;
  const std::string_view text = config.text.view();
  const Helpers helpers = find_helpers(keys, text);
  // In file order: each header and key has a line of its own.
  auto section = sections.begin();
  auto key = keys.begin();
  while (section != sections.end() || key != keys.end()) {
    if (key == keys.end() || (section != sections.end() && section->line < key->line)) {
      warn_of_section_slip(*section++, text, diagnostics);
    } else {
      warn_of_key_slip(*key++, helpers, text, diagnostics);
    }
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
