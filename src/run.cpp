#include "run.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "config/data_left_out.h"
#include "config/diagnostics.h"
#include "config/ini_reader.h"
#include "config/lint.h"
#include "config/lpc_config.h"
#include "config/names.h"
#include "files/standard_output.h"
#include "files/read_all.h"
#include "files/replace_file.h"
#include "image/pack.h"
#include "text_util.h"

namespace bitloom {
namespace {

void report(const std::string& line) {
  print_text(stdout, line);
  print_text(stdout, "\n");
}

// Ends the report: 0 when all of it reached stdout. Otherwise the image may
// well be written, but the user hasn't been told what went into it: that is
// said on stderr, and the run fails.
int end_report(const StandardStreams& streams) {
  const int error = standard_output_error(streams);
  if (error == 0) return 0;
  print_formatted(stderr, "bitloom: cannot write the report: %s\n", std::strerror(error));
  return 1;
}

int stop(const StandardStreams& streams, const std::string& message) {
  report("Error: " + message);
  end_report(streams);
  return 1;
}

// Prints the diagnostics not printed yet, in compiler form, on stderr; and
// once they are all in, how many errors were found beyond those shown.
void print_diagnostics(const std::string& file, Diagnostics& diagnostics, std::size_t* printed,
                       bool last = false) {
  // The warnings of each step are all in by now: a kind past its cap gets
  // its count here, after the ones shown.
  note_unshown_warnings(&diagnostics);
  for (; *printed < diagnostics.shown.size(); ++*printed) {
    print_formatted(stderr, "%s\n", diagnostic_line(file, diagnostics.shown[*printed]).c_str());
  }
  if (last && diagnostics.errors > max_shown_errors) {
    const std::size_t more = diagnostics.errors - max_shown_errors;
    print_formatted(
        stderr, "%s\n",
        diagnostic_line(file, {Severity::note, 0, 0,
                               std::to_string(more) + " more error" + (more == 1 ? "" : "s") +
                                   " not shown; " + std::to_string(diagnostics.errors) + " in all"})
            .c_str());
  }
}

// Replaces the image file's content with the ROM image of `bank_images`,
// and warns of what the file couldn't keep.
bool write_image(const RunPaths& paths, const std::vector<std::vector<std::uint8_t>>& bank_images,
                 std::size_t bank_len, std::string* err) {
  const std::vector<std::uint8_t> rom = rom_image(bank_images, bank_len);
  std::vector<std::string> lost;
  const bool written = replace_file(
      paths.output, std::string_view(reinterpret_cast<const char*>(rom.data()), rom.size()), err, &lost);
  for (const std::string& what : lost) {
    print_formatted(stderr, "bitloom: warning: %s lost %s\n", quote_path(paths.output_path).c_str(),
                    what.c_str());
  }
  return written;
}

// The steps of a run, in order; each either succeeds or ends the run.
int run_steps(const RunPaths& paths, const StandardStreams& streams, const std::string& file,
              Diagnostics& diagnostics, std::size_t& printed) {
  report("Reading: " + paths.config_path);

  TextBuffer text;
  bool too_large = false;
  std::string reason;
  if (!read_all(paths.config.fd, max_config_size, &text, &too_large, &reason)) {
    if (too_large) reason = too_large_reason();
    add_error(&diagnostics, 0, 0, reason);
    print_diagnostics(file, diagnostics, &printed, true);
    return stop(streams, "cannot read " + quote_path(paths.config_path) + ": " + reason);
  }
  ConfigError error;
  const std::optional<Config> config = read_config(std::move(text), &error, &diagnostics, is_lpc_section);
  print_diagnostics(file, diagnostics, &printed, !config);
  if (!config) return stop(streams, error.message);
  warn_about_near_misses(*config, &diagnostics);

  PackMode mode;
  const bool selected = select_pack_mode(*config, &mode, &error, &diagnostics);
  print_diagnostics(file, diagnostics, &printed, !selected);
  if (!selected) return stop(streams, error.message);
  report("Converting " + bank_words(mode) + ", data length " + std::to_string(mode.bank_len) + " bytes");

  BankData bank_data;
  const bool read = read_digits(*config, mode, &bank_data, &error, &diagnostics);
  if (read) warn_about_data_left_out(*config, mode, bank_data, &diagnostics);
  print_diagnostics(file, diagnostics, &printed, !read);
  if (!read) return stop(streams, error.message);

  std::vector<std::vector<std::uint8_t>> bank_images;
  for (const auto& [bank, digits] : bank_data) {
    for (std::size_t d = 0; d < digits.size(); ++d) {
      report("   " + bank + ", Digit" + std::to_string(d) + " - " + std::to_string(digits[d].count) +
             " bytes");
      warn_about_lost_data(bank, digits[d], mode.bank_len, &diagnostics);
      print_diagnostics(file, diagnostics, &printed);
    }
    bank_images.push_back(pack_bank(bank_bytes(digits), mode.bank_len));
  }

  report("Saving to " + paths.output_path);
  if (!write_image(paths, bank_images, mode.bank_len, &reason)) {
    return stop(streams, "cannot write " + quote_path(paths.output_path) + ": " + reason);
  }
  return end_report(streams);
}

}  // namespace

int run(const RunPaths& paths, const StandardStreams& streams) {
  // Diagnostics name the LPC data file as the user gave it; standard input
  // has no name of its own.
  const std::string file = paths.config_path == standard_stream_name ? "<stdin>" : paths.config_path;
  Diagnostics diagnostics;
  std::size_t printed = 0;
  try {
    return run_steps(paths, streams, file, diagnostics, printed);
  } catch (const std::bad_alloc&) {
    // By now the run's records are gone, and with them the memory they held:
    // enough is left to say what happened, rather than end with an abort.
    const std::string reason = "out of memory; the LPC data file needs more than the system gives";
    print_formatted(stderr, "%s\n", diagnostic_line(file, {Severity::error, 0, 0, reason}).c_str());
    return stop(streams, reason);
  }
}

}  // namespace bitloom
