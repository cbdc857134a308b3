#include "run.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "config/diagnostics.h"
#include "config/ini_reader.h"
#include "config/names.h"
#include "files/read_all.h"
#include "files/replace_file.h"
#include "files/standard_output.h"
#include "pack_data_file.h"
#include "print_diagnostics.h"
#include "core/text_util.h"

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

// Replaces the image file's content with `rom`, and warns of what the file
// couldn't keep.
bool write_image(const RunPaths& paths, const std::vector<std::uint8_t>& rom, std::string* err) {
  std::vector<std::string> lost;
  const bool written =
      replace_file(paths.output, std::string_view(reinterpret_cast<const char*>(rom.data()), rom.size()), err,
                   &lost, paths.output_seen ? &*paths.output_seen : nullptr);
  if (!lost.empty()) std::fflush(stdout);  // the report's lines before the warnings, as print_diagnostics
  for (const std::string& what : lost) {
    print_formatted(stderr, "bitloom: warning: %s lost %s\n", quote_path(paths.output_path).c_str(),
                    what.c_str());
  }
  return written;
}

// The steps of a run, in order; each either succeeds or ends the run.
int run_steps(const RunPaths& paths, const StandardStreams& streams, const std::string& file) {
  report("Reading: " + paths.config_path);

  Diagnostics diagnostics;
  TextBuffer text;
  std::string reason;
  const ReadResult read = read_all(paths.config.fd, max_config_size, &text, &reason);
  if (read != ReadResult::whole) {
    if (read == ReadResult::too_large) reason = too_large_reason();
    std::size_t printed = 0;
    add_error(&diagnostics, 0, 0, reason);
    print_diagnostics(file, &diagnostics, &printed, true);
    return stop(streams, "cannot read " + quote_path(paths.config_path) + ": " + reason);
  }
  PackSteps steps;
  steps.file = file;
  steps.converting = [](const PackMode& mode) {
    report("Converting " + bank_words(mode) + ", data length " + std::to_string(mode.bank_len) + " bytes");
  };
  steps.digit = [](const std::string& bank, std::size_t index, const DigitList& digit) {
    report("   " + bank + ", Digit" + std::to_string(index) + " - " + std::to_string(digit.count) + " bytes");
  };
  ConfigError error;
  const std::optional<PackedImage> packed = pack_data_file(std::move(text), steps, &diagnostics, &error);
  if (!packed) return stop(streams, error.message);

  report("Saving to " + paths.output_path);
  if (!write_image(paths, packed->image, &reason)) {
    return stop(streams, "cannot write " + quote_path(paths.output_path) + ": " + reason);
  }
  return end_report(streams);
}

}  // namespace

int run(const RunPaths& paths, const StandardStreams& streams) {
  // Diagnostics name the LPC data file as the user gave it; standard input
  // has no name of its own.
  const std::string file = paths.config_path == standard_stream_name ? "<stdin>" : paths.config_path;
  try {
    return run_steps(paths, streams, file);
  } catch (const std::bad_alloc&) {
    // By now the run's records are gone, and with them the memory they held:
    // enough is left to say what happened, rather than end with an abort.
    const std::string reason = "out of memory; the LPC data file needs more than the system gives";
    std::fflush(stdout);
    print_formatted(stderr, "%s\n", diagnostic_line(file, {Severity::error, 0, 0, reason}).c_str());
    return stop(streams, reason);
  }
}

}  // namespace bitloom
