// Warnings for an image that carries less than the LPC data file seems to
// mean: a blank image, or digits in a bank that `pack` leaves out.
#pragma once

#include "config/diagnostics.h"
#include "config/ini_reader.h"
#include "config/lpc_config.h"
#include "core/rom_layout.h"

namespace bitloom {

/// Warns when every selected digit is empty, so that the image is blank,
/// and for each [Bank0] or [Bank1] that `mode` doesn't select but that
/// holds Digit1 to Digit8 keys of its own (keys lent by DEFAULT don't
/// count). Such a bank's keys are looked up by name only; their values are
/// never read.
void warn_about_data_left_out(const Config& config, const PackMode& mode, const BankData& bank_data,
                              Diagnostics* diagnostics);

}  // namespace bitloom
