// Hints for items pasted from elsewhere: C source, a hex dump, a line of a
// listing, text with non-breaking spaces. Each names the shape and how to
// write it in digit list notation.
#pragma once

#include <string>
#include <string_view>

namespace bitloom {

/// A hint for a line of a listing pasted into a value, as xxd or
/// hexdump -C print one: what it is and how to write its bytes; "" for a
/// line of another shape. Only the text up to the first line break is
/// looked at.
std::string pasted_listing_hint(std::string_view line);

/// Items pasted from C source, a hex dump or a listing, the shapes people
/// most often bring along: a hint that names the shape, or "" for an item
/// of none.
std::string pasted_shape_hint(std::string_view item);

/// The hint for text that holds a non-breaking space (U+00A0, or U+202F,
/// its narrow form), as text copied from a PDF or a web page has where a
/// blank belongs: what it is, then `fix`; "" for text with none. Names,
/// lines and items all get this one.
std::string no_break_space_hint(std::string_view text,
                                std::string_view fix = "type a plain space in its place");

/// The hint for text that holds a character that looks like one the
/// notation knows, where that one was meant: a non-breaking space (as
/// no_break_space_hint() says), a minus sign or a dash for '-', a
/// zero-width space, a full-width comma, or a byte 0xA0 outside UTF-8.
/// Names it, by its U+ code or its byte, and the fix; "" for text with none.
std::string look_alike_hint(std::string_view text);

/// `text` without the blanks and non-breaking spaces at either end: the
/// name a key or header with such spaces at its ends was meant to have.
std::string_view trim_no_break_spaces(std::string_view text);

/// A hex dump: "A5 4D CA 18", pairs of hex digits with blanks between, on
/// one line or, pasted as it was printed, over several. Returns its items
/// as they must be written ("0xA5, 0x4D, 0xCA, 0x18"), or "" for an item of
/// another shape; `all_decimal` says whether every pair also reads as a
/// decimal number, as in "10 20". Only the first four pairs are shown, so
/// only they are kept: a pasted dump can be as long as the file.
std::string hex_dump_items(std::string_view item, bool* all_decimal);

}  // namespace bitloom
