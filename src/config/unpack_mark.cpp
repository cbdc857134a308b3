#include "config/unpack_mark.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "core/crc32.h"
#include "core/rom_layout.h"
#include "core/text_util.h"

namespace bitloom {

bool written_by_unpack(std::string_view text) {
  std::size_t next = 0;
  const std::string_view first = text.substr(0, line_length(text, &next));
  return first.starts_with("# Unpacked from ") && first.find(" by bitloom-unpack") != std::string_view::npos;
}

namespace {

constexpr std::string_view mark_label = "# Text mark ";
constexpr std::string_view mark_rest =
    ": bitloom-unpack replaces this file only while its other lines are as it wrote them\n";

// Where the mark line begins: after the first two lines, which name the
// image and give its checksums. npos when the text has fewer lines.
std::size_t mark_place(std::string_view text) {
  const std::size_t first = text.find('\n');
  if (first == std::string_view::npos) return std::string_view::npos;
  const std::size_t second = text.find('\n', first + 1);
  return second == std::string_view::npos ? std::string_view::npos : second + 1;
}

std::string mark_line(std::uint32_t crc) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(crc));
  return std::string(mark_label) + hex + std::string(mark_rest);
}

std::uint32_t crc32_of_text(std::string_view text) {
  return crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

std::string with_unpack_mark(std::string text) {
  const std::size_t place = mark_place(text);
  if (place == std::string::npos) return text;  // not reached: the writer's text has its two lines
  text.insert(place, mark_line(crc32_of_text(text)));
  return text;
}

UnpackMark unpack_mark(std::string_view text) {
  const std::size_t place = mark_place(text);
  if (place == std::string_view::npos || !text.substr(place).starts_with(mark_label)) {
    return UnpackMark::missing;
  }
  const std::size_t end = text.find('\n', place);
  const std::size_t after = end == std::string_view::npos ? text.size() : end + 1;
  // The file as it was before the mark went in.
  const std::uint32_t crc = crc32_of_text(std::string(text.substr(0, place)).append(text.substr(after)));
  return text.substr(place, after - place) == mark_line(crc) ? UnpackMark::holds : UnpackMark::differs;
}

}  // namespace bitloom
