#include "config/lpc_config.h"

#include <algorithm>
#include <array>

#include "config/interpolate.h"
#include "text_util.h"

namespace bitloom {
namespace {

bool is_blank_or_break(char c) { return is_blank(c) || c == '\n'; }

// Digit values by byte; 99 for anything that is no digit in any base.
constexpr std::array<std::uint8_t, 256> digit_values = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(99);
  for (unsigned char c = '0'; c <= '9'; ++c) table[c] = static_cast<std::uint8_t>(c - '0');
  for (unsigned char c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (unsigned char c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
  return table;
}();

// Reads one integer of any length. Only its low byte is kept, and its size
// only as far as telling whether it fits in -128..255.
bool parse_item(std::string_view item, std::uint8_t* low_byte, bool* wide) {
  bool negative = false;
  if (!item.empty() && (item.front() == '+' || item.front() == '-')) {
    negative = item.front() == '-';
    item.remove_prefix(1);
  }
  if (item.empty()) return false;
  unsigned base = 10;
  if (item.size() >= 2 && item[0] == '0') {
    switch (item[1]) {
      case 'x':
      case 'X':
        base = 16;
        break;
      case 'o':
      case 'O':
        base = 8;
        break;
      case 'b':
      case 'B':
        base = 2;
        break;
      default:
        break;
    }
    if (base != 10) {
      item.remove_prefix(2);
      if (item.empty()) return false;
    } else if (item.find_first_not_of('0') != std::string_view::npos) {
      return false;  // "010" is refused rather than guessed as octal or ten
    }
  }
  // Unsigned arithmetic wraps modulo 2^32, a multiple of 256, so the low
  // byte stays exact however long the number is.
  unsigned low = 0;
  unsigned magnitude = 0;  // only "above 255" matters, so it stops growing
  for (char c : item) {
    const unsigned d = digit_values[static_cast<unsigned char>(c)];
    if (d >= base) return false;
    low = low * base + d;
    if (magnitude <= 1000) magnitude = magnitude * base + d;
  }
  low &= 0xFF;
  *low_byte = static_cast<std::uint8_t>(negative ? (0x100 - low) & 0xFF : low);
  *wide = negative ? magnitude > 128 : magnitude > 255;
  return true;
}

bool is_paren(char c) { return c == '(' || c == ')'; }

void add_item(DigitList& list, std::size_t keep, std::uint8_t low, bool wide, std::string_view item) {
  if (list.count < keep) {
    list.bytes.push_back(low);
    if (wide && list.wide_items++ == 0) {
      list.first_wide = list.count;
      list.first_wide_text = std::string(item.substr(0, 40));
    }
  }
  ++list.count;
}

// The shape nearly every item has: "0xNN" or a decimal of up to three
// digits, between blanks, ending in a comma, with a value of at most 255.
// Reads it in one pass and returns true with `next` past the comma; for
// anything else returns false and the careful path decides.
// Pays: bench/gen_lpc.py's 100 MB file takes 0.14 s of CPU with it, 0.23 s without.
bool quick_item(const char* p, const char* end, const char** next, std::uint8_t* value) {
  while (p != end && is_blank(*p)) ++p;
  if (end - p < 2) return false;
  unsigned v = 0;
  const char* digits = p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    digits = p += 2;
    for (unsigned d; p != end && (d = digit_values[static_cast<unsigned char>(*p)]) < 16; ++p) v = v * 16 + d;
    if (p == digits || p - digits > 2) return false;
  } else {
    for (; p != end && *p >= '0' && *p <= '9'; ++p) v = v * 10 + static_cast<unsigned>(*p - '0');
    if (p == digits || p - digits > 3 || v > 255 || (digits[0] == '0' && p - digits > 1)) return false;
  }
  while (p != end && is_blank(*p)) ++p;
  if (p == end || *p != ',') return false;
  *next = p + 1;
  *value = static_cast<std::uint8_t>(v);
  return true;
}

// What is wrong with an item that is no number, and how to mend it.
std::string item_message(const DigitListReader& r, std::string_view item) {
  const std::string what = quote(item) + " is not a number";
  const std::size_t remark = item.find_first_of("#;");
  if (remark != std::string_view::npos) {
    return what + ": a remark can't follow a value on its line, so '" + std::string(1, item[remark]) +
           "' and what follows are part of the value; put the remark on a line of its own";
  }
  if (item.front() == '(' && r.list->count == 0 && r.error_count == 0 && r.lines > 0) {
    return what +
           ": with nothing after the key's '=', the value begins with a line break and this '(' is part of "
           "the first item; put the '(' on the key line";
  }
  std::uint8_t low = 0;
  bool wide = false;
  const std::size_t gap = item.find_first_of(" \t\n");
  if (gap != std::string_view::npos && parse_item(item.substr(0, gap), &low, &wide)) {
    const std::string_view second = trim_blanks(item.substr(gap + 1));
    const std::size_t second_end = second.find_first_of(" \t\n");
    return what + ": a comma is missing between " + quote(item.substr(0, gap)) + " and " +
           quote(trim_blanks(second.substr(0, second_end)));
  }
  std::string_view digits = item;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  if (digits.size() > 1 && digits[0] == '0' &&
      digits.find_first_not_of("0123456789") == std::string_view::npos) {
    const std::string_view sign = item.substr(0, item.size() - digits.size());
    const std::string_view rest = digits.substr(digits.find_first_not_of('0') == std::string_view::npos
                                                    ? digits.size() - 1
                                                    : digits.find_first_not_of('0'));
    const std::string decimal = std::string(sign) + std::string(rest);
    if (rest.find_first_of("89") != std::string_view::npos) {
      return what + ": a decimal number can't begin with 0; write " + decimal;
    }
    return what + ": a decimal number can't begin with 0; write " + std::string(sign) + "0o" +
           std::string(rest) + " for octal or " + decimal + " for decimal";
  }
  return what + "; an item is a whole number such as 12, -3, 0x1F, 0o17 or 0b101";
}

// Notes where the pending item's text comes from, piece by piece.
void track_pending(DigitListReader& r, const char* begin, const char* end) {
  if (r.from == nullptr) return;  // a line break the expansion made
  while (begin != end && is_blank_or_break(*begin)) ++begin;
  if (begin == end) return;
  if (r.pending_at == nullptr) {
    r.pending_at = begin;
    r.pending_from = r.from;
  } else if (r.from != r.pending_from) {
    r.pending_mixed = true;
  }
}

void clear_pending(DigitListReader& r) {
  r.pending.clear();
  r.pending_at = nullptr;
  r.pending_from = nullptr;
  r.pending_mixed = false;
}

// One item, the text between two commas (or the ends). `last` says whether
// it is the final one, which may be empty after a trailing comma. `at` is
// where the segment begins in the piece, or null when it is the pending text.
void take_item(DigitListReader& r, std::string_view segment, bool last, const char* at) {
  std::size_t begin = 0;
  std::size_t end = segment.size();
  while (begin < end && is_blank_or_break(segment[begin])) ++begin;
  while (end > begin && is_blank_or_break(segment[end - 1])) --end;
  const std::string_view item = segment.substr(begin, end - begin);
  const auto refuse = [&](std::size_t pos, std::string reason, std::string message) {
    DigitListError error;
    error.reason = std::move(reason);
    error.message = std::move(message);
    error.value_line =
        r.lines + static_cast<std::size_t>(
                      std::count(segment.begin(), segment.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
    if (at != nullptr) {
      error.at = at + pos;
      error.from = r.from;
    } else {
      error.at = r.pending_at;
      error.from = r.pending_mixed ? nullptr : r.pending_from;
    }
    if (r.error_count++ == 0) r.error = error;
    if (r.errors.size() < max_shown_errors) r.errors.push_back(std::move(error));
    r.failed = true;
  };
  if (item.empty()) {
    // Empty text is the empty list, and one comma may follow the last item.
    if (!last) {
      refuse(segment.size(), "a number is missing before ','",
             "a number is missing before ','; remove the extra comma or put the number in");
    }
    return;
  }
  std::uint8_t low = 0;
  bool wide = false;
  if (!parse_item(item, &low, &wide)) {
    // "1 2" is most likely two items with the comma forgotten: say so.
    const std::size_t gap = item.find_first_of(" \t\n");
    const bool two_items = gap != std::string_view::npos && parse_item(item.substr(0, gap), &low, &wide);
    refuse(begin, quote(item) + " is not a number" + (two_items ? " (items are separated by commas)" : ""),
           item_message(r, item));
    return;
  }
  add_item(*r.list, r.keep, low, wide, item);
}

std::string entry_label(const std::string& bank, const ConfigEntry& entry, std::size_t line,
                        bool from_default) {
  return bank + " " + std::string(key_name(entry)) + " (line " + std::to_string(line) +
         (from_default ? " in [DEFAULT]" : "") + "): ";
}

// Where a key stands, for diagnostics.
std::size_t key_column(const Config& config, const ConfigEntry& entry) {
  return column_in(config.text.view(), entry.key);
}

// A substitution fault: at its place in the key that holds it, else at the
// key that took the value.
void report_substitution(const Config& config, const ConfigEntry& taken, const SubstitutionFault& fault,
                         Diagnostics* diagnostics) {
  if (fault.at != nullptr && fault.entry != nullptr) {
    add_error(diagnostics, line_at(*fault.entry, fault.at), column_in(config.text.view(), fault.at),
              fault.message);
  } else {
    add_error(diagnostics, taken.line, key_column(config, taken), fault.message);
  }
}

// One step on the way from a value to a key it takes: a reference, in the
// text of the key `in`.
struct Hop {
  const ConfigEntry* in;
  const char* reference;  // its '%'
  std::string_view name;  // what it names
};

// The references that lead from the value of `from` to key `to`, at most
// `max_hops` of them; empty when none does. Used only to explain a fault,
// so a breadth-first search over the few keys involved is enough.
std::vector<Hop> reference_path(const Config& config, const ConfigSection& section, const ConfigEntry& from,
                                const ConfigEntry& to, std::size_t max_hops) {
  struct Node {
    const ConfigEntry* entry;
    std::size_t parent;  // index in `nodes` of the key whose reference led here
    Hop hop;             // that reference
    std::size_t depth;
  };
  constexpr std::size_t max_keys = 256;
  std::vector<Node> nodes{{&from, 0, {}, 0}};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].depth == max_hops) continue;
    ValueLineCursor cursor = value_lines(*nodes[i].entry);
    for (std::string_view line; next_value_line(cursor, &line);) {
      for (std::size_t at = line.find('%'); at != std::string_view::npos; at = line.find('%', at + 1)) {
        if (line.compare(at, 2, "%%") == 0) {
          ++at;
          continue;
        }
        const std::size_t close = line.find(")s", at);
        if (line.compare(at, 2, "%(") != 0 || close == std::string_view::npos) continue;
        const std::string_view name = line.substr(at + 2, close - at - 2);
        const ConfigEntry* target = find_entry(config, section, name);
        if (target == nullptr) continue;
        const Hop hop{nodes[i].entry, line.data() + at, name};
        if (target == &to) {
          std::vector<Hop> path{hop};
          for (std::size_t n = i; n != 0; n = nodes[n].parent) path.insert(path.begin(), nodes[n].hop);
          return path;
        }
        const bool seen =
            std::any_of(nodes.begin(), nodes.end(), [&](const Node& node) { return node.entry == target; });
        if (seen) continue;
        if (nodes.size() == max_keys) return {};  // too many ways to look through
        nodes.push_back({target, i, hop, nodes[i].depth + 1});
      }
    }
  }
  return {};
}

// The banks a pack value selects, in words: "bank0 and bank1".
std::string bank_words(const PackMode& mode) {
  std::string words;
  for (const std::string& bank : mode.banks) words += (words.empty() ? "" : " and ") + to_lower(bank);
  return words;
}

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

}  // namespace

bool is_lpc_section(std::string_view name) {
  return name == default_section || name == "Main" || name == "Bank0" || name == "Bank1";
}

bool select_pack_mode(const Config& config, PackMode* mode, ConfigError* err, Diagnostics* diagnostics) {
  const ConfigSection* main = find_section(config, "Main");
  const ConfigEntry* pack = main == nullptr ? nullptr : find_entry(config, *main, "pack");
  if (pack == nullptr) {
    *err = ConfigError{"pack option is not defined"};
    if (main == nullptr) {
      add_error(diagnostics, 0, 0,
                "no [Main] section; put 'pack = bank0' (or bank1, or bank0 bank1) under a [Main] header");
      for (const SectionHeader& header : config.headers) {
        const std::string_view name = header_name(header);
        if (near_miss(name, "Main", true)) {
          add_note(diagnostics, header.line, column_in(config.text.view(), header.name - 1),
                   "[" + std::string(name) + "] " + slip_words(name, "Main", true) + " [Main]");
        }
      }
    } else {
      add_error(diagnostics, main->line, 1,
                "[Main] has no pack key; add 'pack = bank0' (or bank1, or bank0 bank1)");
      for (const ConfigSection* section : {main, find_section(config, default_section)}) {
        if (section == nullptr) continue;
        for (const ConfigEntry& entry : section->entries) {
          if (near_miss(key_name(entry), "pack", false)) {
            add_note(diagnostics, entry.line, key_column(config, entry),
                     quote(key_name(entry)) + " " + slip_words(key_name(entry), "pack", false) + " 'pack'");
          }
        }
      }
    }
    return false;
  }
  std::string value;
  SubstitutionFault fault;
  if (!substitute(
          config, *main, *pack, [&](std::string_view piece, const ConfigEntry*) { value += piece; },
          &fault)) {
    *err = ConfigError{"Main " + std::string(key_name(*pack)) + " (line " + std::to_string(pack->line) +
                       "): " + fault.reason};
    report_substitution(config, *pack, fault, diagnostics);
    return false;
  }
  const std::size_t value_column = column_in(config.text.view(), raw_value(*pack).data());
  const std::optional<PackMode> selected = pack_mode_for(value);
  if (!selected) {
    *err = ConfigError{"pack value is wrong"};
    add_error(diagnostics, pack->line, value_column,
              "pack value " + quote(value) +
                  " names no bank; write bank0, bank1, or both (bank0 bank1), in lower case: case matters");
    return false;
  }
  // A remark can't follow a value, so "bank0 ; bank1 later" selects both.
  const std::size_t remark = value.find(';') != std::string::npos ? value.find(';') : value.find(" #");
  if (remark != std::string::npos) {
    add_warning(diagnostics, pack->line, value_column,
                "pack value " + quote(value) + " holds '" +
                    std::string(1, value[value.find_first_of(";#", remark)]) +
                    "', which starts no remark after a value: the whole text counts and selects " +
                    bank_words(*selected) + "; put a remark on a line of its own");
  }
  *mode = *selected;
  return true;
}

bool read_digits(const Config& config, const PackMode& mode, BankData* bank_data, ConfigError* err,
                 Diagnostics* diagnostics) {
  constexpr std::size_t max_hops = 4;  // the notes that trace a substituted item stop after these
  bool ok = true;
  std::vector<const char*> reported;  // a DEFAULT value taken by both banks is reported once
  const auto first = [&](std::string message) {
    if (ok) *err = ConfigError{std::move(message)};
    ok = false;
  };
  for (const std::string& bank : mode.banks) {
    BankDigits& digits = (*bank_data)[bank];
    const ConfigSection* section = find_section(config, bank);
    if (section == nullptr) continue;
    for (std::size_t d = 0; d < digits.size(); ++d) {
      const ConfigEntry* entry = find_entry(config, *section, "digit" + std::to_string(d + 1));
      if (entry == nullptr) continue;
      const bool from_default = find_own_entry(*section, key_name(*entry)) == nullptr;
      const std::size_t column = key_column(config, *entry);

      // The substituted text goes straight into the reader, never stored.
      DigitListReader reader = start_digit_list(&digits[d], mode.bank_len);
      digits[d].key = std::string(key_name(*entry));
      digits[d].line = entry->line;
      digits[d].column = column;
      SubstitutionFault fault;
      if (!substitute(
              config, *section, *entry,
              [&](std::string_view piece, const ConfigEntry* from) {
                reader.from = from;
                feed_digit_list(reader, piece);
              },
              &fault)) {
        first(entry_label(bank, *entry, entry->line, from_default) + fault.reason);
        report_substitution(config, *entry, fault, diagnostics);
        continue;
      }
      if (finish_digit_list(reader)) continue;
      // Without a '%' the text is the value as it stands, and a fault can
      // be traced to its own line; after substitution only the key line is sure.
      const bool plain = raw_value(*entry).find('%') == std::string_view::npos;
      const std::size_t line = plain ? file_line(*entry, reader.error.value_line) : entry->line;
      first(entry_label(bank, *entry, line, from_default) + reader.error.reason);

      const std::string label = bank + " " + std::string(key_name(*entry)) + ": ";
      for (std::size_t i = 0; i < reader.error_count; ++i) {
        if (i >= reader.errors.size()) {
          count_error(diagnostics);
          continue;
        }
        const DigitListError& error = reader.errors[i];
        if (error.at != nullptr && std::find(reported.begin(), reported.end(), error.at) != reported.end())
          continue;
        if (error.at != nullptr) reported.push_back(error.at);
        if (error.from == entry && error.at != nullptr) {
          add_error(diagnostics, line_at(*entry, error.at), column_in(config.text.view(), error.at),
                    label + error.message);
        } else if (error.from != nullptr && error.at != nullptr) {
          // The item is written in a key that the value takes through
          // %(name)s: the error stands at the reference, and notes follow
          // the references to where the item is written, as a compiler
          // follows a macro's expansion.
          const std::vector<Hop> path = reference_path(config, *section, *entry, *error.from, max_hops);
          const std::string_view text = config.text.view();
          if (path.empty()) {
            add_error(diagnostics, entry->line, column, label + error.message);
          } else {
            add_error(diagnostics, line_at(*entry, path[0].reference), column_in(text, path[0].reference),
                      label + error.message);
          }
          for (std::size_t hop = 1; hop < path.size(); ++hop) {
            add_note(diagnostics, line_at(*path[hop].in, path[hop].reference),
                     column_in(text, path[hop].reference),
                     "by way of " + quote(key_name(*path[hop].in)) + ", which takes %(" +
                         std::string(path[hop].name) + ")s here");
          }
          add_note(diagnostics, line_at(*error.from, error.at), column_in(text, error.at),
                   "the item is written here, in " + quote(key_name(*error.from)) + ", and reaches " +
                       std::string(key_name(*entry)) + " through %(name)s");
        } else {
          add_error(diagnostics, entry->line, column,
                    label + error.message + " (the item is made of text from more than one key)");
        }
      }
    }
  }
  return ok;
}

void warn_about_near_misses(const Config& config, Diagnostics* diagnostics) {
  struct Warning {
    std::size_t line;
    std::size_t column;
    std::string message;
    std::string key;  // lower case, for a key: no warning when some %(name)s names it
  };
  std::vector<Warning> warnings;
  const std::string_view text = config.text.view();
  const ConfigSection* main = find_section(config, "Main");
  const bool has_main = main != nullptr;
  // Without pack the run stops too, and its error points at a near miss.
  const bool has_pack = main == nullptr || find_entry(config, *main, "pack") != nullptr;
  for (const SectionHeader& header : config.headers) {
    const std::string_view name = header_name(header);
    if (name == "Main" || name == "Bank0" || name == "Bank1") continue;
    // A slip for Main (4 letters) or Bank0 (5) has 3 to 6 that aren't blanks.
    const auto solid = static_cast<std::size_t>(
        std::count_if(name.begin(), name.end(), [](char c) { return !is_blank(c); }));
    if (solid < 3 || solid > 6) continue;
    // A slip of case or blanks alone is the likelier one: [bank1] is Bank1's.
    std::string_view slip;
    for (const std::string_view target : {"Main", "Bank0", "Bank1"}) {
      if (folded(name, false) == folded(target, false)) slip = target;
    }
    for (const std::string_view target : {"Main", "Bank0", "Bank1"}) {
      if (slip.empty() && near_miss(name, target, true)) slip = target;
    }
    // Without [Main] the run stops, and its error points at the near miss.
    if (slip.empty() || (slip == "Main" && !has_main)) continue;
    warnings.push_back({header.line, column_in(text, header.name - 1),
                        "section [" + std::string(name) + "] is never read: it " +
                            slip_words(name, slip, true) + " [" + std::string(slip) +
                            "]; section names are matched exactly",
                        ""});
  }
  static const std::vector<std::string> keys = {"pack",   "digit1", "digit2", "digit3", "digit4",
                                                "digit5", "digit6", "digit7", "digit8"};
  for (const std::string_view section_name : {"DEFAULT", "Main", "Bank0", "Bank1"}) {
    const ConfigSection* section = find_section(config, section_name);
    if (section == nullptr) continue;
    for (const ConfigEntry& entry : section->entries) {
      // A slip for pack (4 letters) or Digit1 (6) has 3 to 7.
      if (entry.key_size < 3 || entry.key_size > 7) continue;
      const std::string lower = to_lower(key_name(entry));
      if (std::find(keys.begin(), keys.end(), lower) != keys.end()) continue;
      std::string message;
      if (lower == "digit0" || lower == "digit9") {
        message = "is never read: digits are numbered Digit1 to Digit8";
      } else {
        for (const std::string& key : keys) {
          if (key == "pack" && !has_pack) continue;
          if (one_typo(lower, key)) {
            message = "is never read: it is one typo away from " +
                      (key == "pack" ? std::string("'pack'") : "'Digit" + key.substr(5) + "'");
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
  std::vector<std::string> helpers;
  for (std::size_t at = text.find("%("); at != std::string_view::npos; at = text.find("%(", at + 2)) {
    const std::size_t close = text.find(")s", at + 2);
    if (close == std::string_view::npos || close - at - 2 > 8) continue;
    helpers.push_back(to_lower(text.substr(at + 2, close - at - 2)));
  }
  std::sort(warnings.begin(), warnings.end(),
            [](const Warning& a, const Warning& b) { return a.line < b.line; });
  for (Warning& warning : warnings) {
    if (!warning.key.empty() && std::find(helpers.begin(), helpers.end(), warning.key) != helpers.end())
      continue;
    add_warning(diagnostics, warning.line, warning.column, std::move(warning.message));
  }
}

BankBytes bank_bytes(const BankDigits& digits) {
  BankBytes bytes;
  for (std::size_t d = 0; d < digits.size(); ++d) bytes[d] = digits[d].bytes;
  return bytes;
}

DigitListReader start_digit_list(DigitList* list, std::size_t keep) {
  *list = DigitList{};
  DigitListReader reader;
  reader.list = list;
  reader.keep = keep;
  return reader;
}

void feed_digit_list(DigitListReader& r, std::string_view piece) {
  // A fault doesn't end the reading: the items after it are read too, so
  // that every fault of the value can be reported in one run.
  if (r.at_start) {
    while (!piece.empty() && is_paren(piece.front())) piece.remove_prefix(1);
    if (piece.empty()) return;
    r.at_start = false;
  }
  // Line breaks between items arrive as pieces of their own: count them
  // rather than carry them, so the next item can take the quick path.
  if (!r.pending.empty() && r.pending.find_first_not_of(" \t\n") == std::string::npos) {
    r.lines += static_cast<std::size_t>(std::count(r.pending.begin(), r.pending.end(), '\n'));
    clear_pending(r);
  }
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (true) {
    std::uint8_t quick = 0;
    if (r.pending.empty() && quick_item(p, end, &p, &quick)) {
      // Past the digit's room an item is only counted: most items of a
      // large file, so the call is saved for those that are kept.
      if (r.list->count < r.keep) {
        add_item(*r.list, r.keep, quick, false, {});
      } else {
        ++r.list->count;
      }
      continue;
    }
    // Up to the next comma, counting line breaks on the way: one pass.
    const char* const segment = p;
    std::size_t breaks = 0;
    while (p != end && *p != ',') breaks += *p++ == '\n';
    track_pending(r, segment, p);
    if (p == end) {
      r.pending.append(segment, end);  // the item goes on in the next piece
      return;
    }
    std::string_view item(segment, static_cast<std::size_t>(p - segment));
    const char* at = segment;
    if (!r.pending.empty()) {
      r.pending += item;
      item = r.pending;
      breaks = static_cast<std::size_t>(std::count(item.begin(), item.end(), '\n'));
      at = nullptr;
    }
    take_item(r, item, false, at);
    r.lines += breaks;
    clear_pending(r);
    ++p;
  }
}

bool finish_digit_list(DigitListReader& r) {
  // Parentheses at the end belong to the notation, not to the last item.
  std::string_view last = r.pending;
  while (!last.empty() && is_paren(last.back())) last.remove_suffix(1);
  take_item(r, last, true, nullptr);
  clear_pending(r);
  return r.error_count == 0;
}

bool parse_digit_list(std::string_view text, DigitList* list, DigitListError* err, std::size_t keep) {
  DigitListReader reader = start_digit_list(list, keep);
  feed_digit_list(reader, text);
  if (finish_digit_list(reader)) return true;
  *err = reader.error;
  return false;
}

}  // namespace bitloom
