// Every program's command-line parse on arbitrary argument lists (separated
// by NUL bytes). The parse touches no file, so any words may be tried. It
// must never crash, must explain every error, and may only hand back options
// of its own table.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cmp_command_line.h"
#include "cli/command_line.h"
#include "cli/unpack_command_line.h"

using namespace bitloom;

namespace {

void check(const ParsedWords& words, const OptionTable& table) {
  if (words.end == WordsEnd::error && words.error.empty()) std::abort();
  for (const OptionWord& word : words.options) {
    if (word.option < table.options.data() || word.option >= table.options.data() + table.options.size()) {
      std::abort();
    }
    if (is_help(*word.option)) std::abort();  // help ends the reading; it is never an option word
    if (is_flag(*word.option) && word.value) std::abort();  // a flag takes no value
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) args.push_back(current);

  check(parse_command_line(args), bitloom_options());
  check(parse_unpack_command_line(args), unpack_options());
  check(parse_cmp_command_line(args), cmp_options());
  return 0;
}
