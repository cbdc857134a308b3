/*
 * Adds lost_data warnings for data that won't reach the image: one when the selected banks are all
 * empty, then one for each unselected bank section with digit keys of its own. It only reports,
 * and changes neither the config nor the bank data.
 */
#include "config/data_left_out.h"

#include <algorithm>
#include <string>

#include "core/text_util.h"

namespace bitloom {
namespace {

constexpr const char* bank_names[] = {"Bank0", "Bank1"};

bool has_own_digits(const ConfigSection& section) {
  for (std::size_t d = 1; d <= digits_per_bank; ++d) {
    if (find_own_entry(section, "Digit" + std::to_string(d)) != nullptr) return true;
  }
  return false;
}

}  // namespace

void warn_about_data_left_out(const Config& config, const PackMode& mode, const BankData& bank_data,
                              Diagnostics* diagnostics) {
  // A blank image is what an erased chip already holds: burning it is
  // almost surely not what was meant.
  bool blank = true;
  for (const auto& [bank, digits] : bank_data) {
    // One digit with a non-zero count is enough to clear this; bank data with no banks at all
    // counts as blank.
    for (const DigitList& digit : digits) blank = blank && digit.count == 0;
  }
  if (blank)
    add_warning(diagnostics, WarningKind::lost_data, 0, 0,
                "the selected banks hold no data; the image is blank");

  std::string selected;
  for (const std::string& bank : mode.banks) selected += (selected.empty() ? "" : " and ") + to_lower(bank);
  for (const char* bank : bank_names) {
    // The comparison is exact, so mode.banks must spell the names as bank_names does; lower case
    // is for the message only. With pack selecting just Bank0, a [Bank1] holding Digit3 is warned
    // about at its section's line.
    if (std::find(mode.banks.begin(), mode.banks.end(), bank) != mode.banks.end()) continue;
    const ConfigSection* section = find_section(config, bank);
    if (section == nullptr || !has_own_digits(*section)) continue;
    add_warning(diagnostics, WarningKind::lost_data, section->line, 1,
                "[" + std::string(bank) + "] has digits, but pack selects " + selected +
                    " only; they are not packed");
  }
}

}  // namespace bitloom
