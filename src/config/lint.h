// The near-miss lint: names one slip away from those a run reads, which
// are likely mistakes, since the run silently ignores them.
#pragma once

#include <string>
#include <string_view>

#include "config/diagnostics.h"
#include "config/ini_reader.h"

namespace bitloom {

/// Whether `name` is a slip for `target`: for a section (whose names count
/// case and blanks), a difference in case or blanks alone, or one typo; for
/// a key (compared without regard to case), one typo. The words of pack
/// are held to the section rule, since they too are matched exactly.
bool near_miss(std::string_view name, std::string_view target, bool section);

/// How `name` slips from `target` under near_miss(), in words that end
/// just before the target: "is one typo away from".
std::string slip_words(std::string_view name, std::string_view target, bool section);

/// Warns about names one slip away from those a run reads: sections that
/// differ from Main, Bank0 or Bank1 in case, blanks or one typo, and keys in
/// the sections read that are one typo from pack or Digit1 to Digit8, or
/// are Digit0 or Digit9; digit keys under [Main], where no run reads them;
/// keys of Main, Bank0 or Bank1 that end in ']', as a C array's
/// declaration pasted as a line does; and sections and keys that are read
/// but for a non-breaking space at an end of their name. A key that some
/// %(name)s in the file refers to is a helper, not a slip, and gets no
/// warning.
void warn_about_near_misses(const Config& config, Diagnostics* diagnostics);

/// Notes, under the error that [Main] is missing, each section header one
/// slip away from it, or that is it but for a non-breaking space.
void note_near_misses_of_main(const Config& config, Diagnostics* diagnostics);

/// Notes, under the error that `main` has no pack key, each key of it or of
/// DEFAULT one typo away from pack, or that is pack but for a non-breaking
/// space.
void note_near_misses_of_pack(const Config& config, const ConfigSection& main, Diagnostics* diagnostics);

}  // namespace bitloom
