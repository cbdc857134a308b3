#include "config/lpc_config.h"

#include <algorithm>

#include "config/digit_list.h"
#include "config/interpolate.h"
#include "config/lint.h"
#include "config/names.h"
#include "config/pack_lint.h"
#include "config/pasted_shape.h"
#include "config/reference_trace.h"
#include "core/text_util.h"

namespace bitloom {
namespace {

std::string entry_label(const std::string& bank, const ConfigEntry& entry, std::size_t line,
                        bool from_default) {
  return key_label(bank, key_name(entry)) + " (line " + std::to_string(line) +
         (from_default ? " in [" + std::string(default_section) + "]" : "") + "): ";
}

// Where a key stands, for diagnostics.
std::size_t key_column(const Config& config, const ConfigEntry& entry) {
  return column_in(config.text.view(), entry.key);
}

// The line a substitution fault names on the report line: its own when it
// stands in the value taken, else the key's, where the value begins; the
// same rule places a digit list's fault (reference_trace).
std::size_t fault_line(const Config& config, const ConfigEntry& taken, const ValueFault& fault) {
  return own_fault_place(config.text.view(), taken, fault, key_column(config, taken)).line;
}

// A substitution fault: at its place in the key that holds it, else at the
// key that took the value.
void report_substitution(const Config& config, const ConfigEntry& taken, const ValueFault& fault,
                         Diagnostics* diagnostics) {
  if (fault.at != nullptr && fault.from != nullptr) {
    add_error(diagnostics, line_at(*fault.from, fault.at), column_in(config.text.view(), fault.at),
              fault.message);
  } else {
    add_error(diagnostics, taken.line, key_column(config, taken), fault.message);
  }
}

// A '%' in the text column of a listing pasted from hexdump -C is no
// substitution gone wrong: the fault names the listing instead.
void name_pasted_listing(ValueFault* fault) {
  if (!fault->stray || fault->from == nullptr || fault->at == nullptr) return;
  const char* start = fault->at;
  const char* const value = raw_value(*fault->from).data();
  while (start != value && start[-1] != '\n' && start[-1] != '\r') --start;
  const char* const end = raw_value(*fault->from).data() + raw_value(*fault->from).size();
  const std::string hint =
      pasted_listing_hint(std::string_view(start, static_cast<std::size_t>(end - start)));
  // The key keeps its name as the message gives it; the hint replaces the rest.
  if (!hint.empty()) fault->message = fault->message.substr(0, fault->message.find(": ")) + ": " + hint;
}

}  // namespace

bool is_lpc_section(std::string_view name) {
  return name == default_section || name == main_section || name == bank_sections[0] ||
         name == bank_sections[1];
}

std::optional<PackMode> pack_mode_for(std::string_view value) {
  const std::string bank0 = pack_word(bank_sections[0]);
  const std::string bank1 = pack_word(bank_sections[1]);
  const bool has0 = value.find(bank0) != std::string_view::npos;
  const bool has1 = value.find(bank1) != std::string_view::npos;
  if (!has0 && !has1) return std::nullopt;
  return pack_mode_of(has0, has1);
}

bool select_pack_mode(const Config& config, PackMode* mode, ConfigError* err, Diagnostics* diagnostics) {
  const ConfigSection* main = find_section(config, main_section);
  const ConfigEntry* pack = main == nullptr ? nullptr : find_entry(config, *main, pack_key);
  if (pack == nullptr) {
    *err = ConfigError{"pack option is not defined"};
    if (main == nullptr) {
      add_error(diagnostics, 0, 0,
                "no [" + std::string(main_section) + "] section; put '" + std::string(pack_key) +
                    " = bank0' (or bank1, or bank0 bank1) under a [" + std::string(main_section) +
                    "] header");
      note_near_misses_of_main(config, diagnostics);
    } else {
      add_error(diagnostics, main->line, 1,
                "[" + std::string(main_section) + "] has no " + std::string(pack_key) + " key; add '" +
                    std::string(pack_key) + " = bank0' (or bank1, or bank0 bank1)");
      note_near_misses_of_pack(config, *main, diagnostics);
    }
    return false;
  }
  std::string value;
  ValueFault fault;
  if (!substitute(
          config, *main, *pack, [&](std::string_view piece, const ConfigEntry*) { value += piece; },
          &fault)) {
    const bool from_default = find_own_entry(*main, key_name(*pack)) == nullptr;
    *err = ConfigError{
        entry_label(std::string(main_section), *pack, fault_line(config, *pack, fault), from_default) +
        fault.reason};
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
  warn_about_pack_value(config, *pack, value, *selected, diagnostics);
  *mode = *selected;
  return true;
}

bool read_digits(const Config& config, const PackMode& mode, BankData* bank_data, ConfigError* err,
                 Diagnostics* diagnostics) {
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
      const ConfigEntry* entry = find_entry(config, *section, digit_key(d));
      if (entry == nullptr) continue;
      const bool from_default = find_own_entry(*section, key_name(*entry)) == nullptr;
      const std::size_t column = key_column(config, *entry);

      // The substituted text goes straight into the reader, never stored.
      DigitListReader reader = start_digit_list(&digits[d], mode.bank_len);
      digits[d].key = std::string(key_name(*entry));
      digits[d].line = entry->line;
      digits[d].column = column;
      ValueFault fault;
      if (!substitute(
              config, *section, *entry,
              [&](std::string_view piece, const ConfigEntry* from) {
                reader.from = from;
                feed_digit_list(reader, piece);
              },
              &fault)) {
        name_pasted_listing(&fault);
        first(entry_label(bank, *entry, fault_line(config, *entry, fault), from_default) + fault.reason);
        report_substitution(config, *entry, fault, diagnostics);
        continue;
      }
      if (finish_digit_list(reader)) continue;
      // The report line names the line the diagnostic names, wherever in
      // the value the fault is and whatever references come before it.
      const std::size_t line = value_fault_place(config, *section, *entry, reader.error, column).line;
      first(entry_label(bank, *entry, line, from_default) + reader.error.reason);

      const std::string label = key_label(bank, key_name(*entry)) + ": ";
      for (std::size_t i = 0; i < reader.error_count; ++i) {
        if (i >= reader.errors.size()) {
          count_error(diagnostics);
          continue;
        }
        const ValueFault& error = reader.errors[i];
        if (error.at != nullptr && std::find(reported.begin(), reported.end(), error.at) != reported.end())
          continue;
        if (error.at != nullptr) reported.push_back(error.at);
        report_value_fault(config, *section, *entry, error, column, label, diagnostics);
      }
    }
  }
  return ok;
}

BankBytes bank_bytes(const BankDigits& digits) {
  BankBytes bytes;
  for (std::size_t d = 0; d < digits.size(); ++d) bytes[d] = digits[d].bytes;
  return bytes;
}

}  // namespace bitloom
