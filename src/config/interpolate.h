// %(name)s and %% substitution in the values that a run takes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "config/ini_reader.h"
#include "config/value_fault.h"

namespace bitloom {

/// One piece of a value's line, as substitution reads it.
struct ValueToken {
  enum class Kind {
    text,       ///< text as it stands, up to the next '%' or the line's end
    percent,    ///< "%%", which stands for one '%'
    reference,  ///< "%(name)s", which stands for the value of key `name`
    stray,      ///< a '%' that starts neither of the two: an error where a value is taken
  };
  Kind kind = Kind::text;
  std::string_view written;  ///< the token as it stands in the line; a stray is its '%' alone
  std::string_view name;     ///< what a reference names: not empty, without ')'
};

/// The first token of `line`, which must not be empty. This is the one
/// place that says what "%%" and "%(name)s" are: substitution, the notes
/// that trace an item through references, and the lint's helper keys all
/// read values with it. A reference never spans lines: a line break can't
/// stand in a key name.
ValueToken first_token(std::string_view line);

/// How much one taken value's references may give and cost. Both limits
/// stay below 4 GiB, so what a key gives within them fits 32 bits.
struct SubstitutionLimits {
  /// The text that references add to the value, counted once where it
  /// reaches the digit reader: past 64 MiB no ROM's data can be meant.
  std::size_t text = std::size_t{64} << 20;
  /// The referenced text read in all, each reference's value counted every
  /// time it is expanded, plus one for each reference. Text that expands to
  /// nothing adds nothing to `text`, so this bounds the work of references
  /// nested and repeated without end.
  std::size_t work = std::size_t{1} << 30;
  /// The part of `work` spent on keys read again: a key named a second
  /// time, with every key below it. A file can name its keys again without
  /// end at a few bytes a name, so this bounds the run's time whatever the
  /// file's size; reading each key once costs no more than the file's size.
  /// 256 KiB is some 40,000 items of "0x12, " read again in one value, 150
  /// times a digit's room, and takes a few milliseconds.
  std::size_t repeated = std::size_t{256} << 10;
};

/// Receives an expanded value piece by piece, in order, each with the key
/// whose text it is; a piece the expansion makes (a line break between
/// value lines) comes with null. Every other piece is a view into the
/// file's text, so its place in the file can be told.
using TextSink = std::function<void(std::string_view piece, const ConfigEntry* from)>;

/// Expands the value of `entry` as seen from `section`: "%%" stands for "%",
/// "%(name)s" for the expanded value of key `name` in `section` or DEFAULT.
/// The text goes to `sink` as it is read, so no expansion is ever stored:
/// memory follows the depth of the references, never their output. Each
/// reference is measured before its text is given: the length and work of
/// every key it reaches are taken once and kept, so a reference that would
/// pass a limit is refused at once, however much text it stands for. On
/// failure `err` names the first fault the expansion would meet: a stray
/// '%', a missing key, a loop, or an expansion beyond one of the two limits;
/// the sink may have had part of the value by then.
bool substitute(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                const TextSink& sink, ValueFault* err, const SubstitutionLimits& limits = {});

}  // namespace bitloom
