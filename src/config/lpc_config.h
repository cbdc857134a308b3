// What the LPC data file asks for: the pack mode, and the digits of the
// selected banks, with notes that trace a faulty item through references.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/diagnostics.h"
#include "config/digit_list.h"
#include "config/ini_reader.h"
#include "core/rom_layout.h"

namespace bitloom {

using BankDigits = std::array<DigitList, digits_per_bank>;  ///< index d is Digit(d+1), data bit d
using BankData = std::map<std::string, BankDigits>;         ///< "Bank0" sorts before "Bank1"

/// The sections whose keys a run may take: DEFAULT, Main, Bank0 and Bank1.
/// The reader keeps only these (a SectionFilter).
bool is_lpc_section(std::string_view name);

/// The pack mode that a `pack` value names: both banks when it holds
/// "bank0" and "bank1", else the one it holds, else none. The test is a
/// plain substring test, and case matters.
std::optional<PackMode> pack_mode_for(std::string_view value);

/// Reads `pack` from [Main] (or DEFAULT, while [Main] exists). What is
/// wrong, and a pack value that holds a remark sign, go to `diagnostics`.
bool select_pack_mode(const Config& config, PackMode* mode, ConfigError* err,
                      Diagnostics* diagnostics = nullptr);

/// Fills eight digit lists for each selected bank; a missing section or key
/// gives empty lists. Sections of banks not selected are never read. Every
/// fault in the selected banks goes to `diagnostics`; `err` is the first.
bool read_digits(const Config& config, const PackMode& mode, BankData* bank_data, ConfigError* err,
                 Diagnostics* diagnostics = nullptr);

/// The bytes each digit keeps, as the packer takes them.
BankBytes bank_bytes(const BankDigits& digits);

}  // namespace bitloom
