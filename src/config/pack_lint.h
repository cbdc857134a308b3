// Slips that choose the wrong banks or leave a selected bank blank while the
// run goes on: the words of pack, and a bank whose keys hold no digit.
#pragma once

#include <string_view>

#include "config/diagnostics.h"
#include "config/ini_reader.h"
#include "config/lpc_config.h"
#include "core/rom_layout.h"

namespace bitloom {

/// Warns about what in pack's `value` (as substituted) makes it select
/// `mode` other than its writer meant: a ';' or '#' anywhere, which starts
/// no remark there, and a word one slip from a bank word that isn't one
/// (words are split at anything but ASCII letters and digits).
void warn_about_pack_value(const Config& config, const ConfigEntry& pack, std::string_view value,
                           const PackMode& mode, Diagnostics* diagnostics);

/// Warns about each selected bank whose section has keys of its own but
/// gets no digit key, neither from them nor from DEFAULT: it packs blank,
/// and the warning names the keys it has.
void warn_about_banks_without_digits(const Config& config, const BankData& bank_data,
                                     Diagnostics* diagnostics);

}  // namespace bitloom
