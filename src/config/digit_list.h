// Digit list notation: the items of one digit, such as "(0x12, 0x34,)",
// read whole or piece by piece, with a message and a hint for every item
// that is no number, and what the image loses of a digit that is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "config/diagnostics.h"
#include "config/ini_reader.h"
#include "config/value_fault.h"
#include "config/pasted_shape.h"  // pasted_listing_hint, for the readers of a digit's lines

namespace bitloom {

/// One digit's LPC bytes. Only the low eight bits of each item are kept, and
/// only as many items as the bank can hold; the rest are counted.
struct DigitList {
  std::vector<std::uint8_t> bytes;  ///< low eight bits of the first items
  std::string key;                  ///< the key as the file spells it; empty when missing
  std::size_t line = 0;             ///< where the key stands
  std::size_t column = 0;
  std::size_t count = 0;        ///< items in the value, kept or not
  std::size_t wide_items = 0;   ///< kept items outside -128..255
  std::size_t first_wide = 0;   ///< 0-based index of the first of them
  std::string first_wide_text;  ///< and its text as written
};

/// Parses digit list notation such as "(0x12, 0x34,)". Items beyond the first
/// `keep` are checked and counted but not stored.
bool parse_digit_list(std::string_view text, DigitList* list, ValueFault* err,
                      std::size_t keep = std::numeric_limits<std::size_t>::max());

/// Digit list notation read piece by piece, for values that are made as
/// they are read: start, feed every piece in order, then finish.
struct DigitListReader {
  DigitList* list = nullptr;
  std::size_t keep = 0;
  const ConfigEntry* from = nullptr;  ///< the key the next piece comes from; null when unknown
  bool at_start = true;               ///< parentheses at the start are still skipped
  std::string pending;                ///< text since the last comma, when it spans pieces
  const char* pending_at = nullptr;   ///< where the pending item begins
  const ConfigEntry* pending_from = nullptr;
  bool pending_mixed = false;    ///< the pending item has text of more than one key
  bool pending_closing = false;  ///< then only ')' of another key, which closes the list if nothing follows
  std::size_t lines = 0;         ///< line breaks before the text not yet read
  bool failed = false;
  ValueFault error;                ///< the first fault
  std::vector<ValueFault> errors;  ///< the first faults, up to max_shown_errors
  std::size_t error_count = 0;     ///< every fault, reading on past each
  /// Items of two decimal digits, "18": in a list of hex bytes written
  /// without 0x they are the ones read, wrongly, as decimals.
  std::size_t bare_decimals = 0;
  std::vector<std::string> first_bare_decimals;  ///< the first few, as written
  /// Where in `errors` the first item refused as a hex byte without 0x
  /// stands; past the end when none is.
  std::size_t first_bare_hex = std::numeric_limits<std::size_t>::max();
};

DigitListReader start_digit_list(DigitList* list, std::size_t keep);
void feed_digit_list(DigitListReader& reader, std::string_view piece);
bool finish_digit_list(DigitListReader& reader);

/// Warns, at the digit's key, about what the image can't hold of a digit
/// read with room for `bank_len` items: items beyond that room, items
/// outside -128..255, and bit 7 of the last item that fits, which has no
/// slice. At most one warning of each kind per digit.
void warn_about_lost_data(std::string_view bank, const DigitList& digit, std::size_t bank_len,
                          Diagnostics* diagnostics);

}  // namespace bitloom
