// Parsing LPC data text into a Config that the test declares itself.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "config/ini_reader.h"

namespace bitloom::testing {

/// read_config_text, moved into `config` when the text is accepted.
inline bool parse_into(std::string_view text, std::string_view name, Config* config, ConfigError* err) {
  std::optional<Config> read = read_config_text(text, name, err);
  if (read) *config = std::move(*read);
  return read.has_value();
}

}  // namespace bitloom::testing
