// Micro benchmarks of the parts of a run that scale with the input.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/ini_reader.h"
#include "config/digit_list.h"
#include "image/pack.h"
#include "cli/command_line.h"
#include "run.h"

namespace bitloom {
namespace {

// Two banks of eight digits, `lines` continuation lines in all of sixteen
// items each, with a remark and a reference now and then: the usual shape.
std::string lpc_text(std::size_t lines) {
  std::string text = "[DEFAULT]\nstop = 0x0F, 0x00\n[Main]\npack = bank0 bank1\n";
  for (const char* bank : {"Bank0", "Bank1"}) {
    text += std::string("[") + bank + "]\n";
    for (int d = 1; d <= 8; ++d) {
      text += "Digit" + std::to_string(d) + " = (\n";
      for (std::size_t i = 0; i < lines / 16; ++i) {
        if (i % 100 == 99) {
          text += "# a remark\n";
        } else if (i % 50 == 49) {
          text += "    %(stop)s,\n";
        } else {
          text +=
              "    0xA5, 0x4D, 0xCA, 0x18, 0x25, 0x30, 0xBB, 0x1D, 0x6D, 0x13, 0x2C, 0xDE, 7, 99, 0x00, "
              "0xFF,\n";
        }
      }
      text += "    )\n";
    }
  }
  return text;
}

void BM_ReadConfigText(benchmark::State& state) {
  const std::string text = lpc_text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    ConfigError err;
    benchmark::DoNotOptimize(read_config_text(text, "bench.ini", &err));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadConfigText)->Arg(1 << 14)->Arg(1 << 18);

// One million items, on one line or on 100,000 lines of ten.
void BM_ParseDigitList(benchmark::State& state) {
  const std::size_t per_line = static_cast<std::size_t>(state.range(0));
  std::string text = "(";
  for (std::size_t i = 0; i < 1'000'000; ++i) {
    text += "0x5A,";
    text += (i + 1) % per_line == 0 ? '\n' : ' ';
  }
  text += ")";
  for (auto _ : state) {
    DigitList list;
    ValueFault err;
    benchmark::DoNotOptimize(parse_digit_list(text, &list, &err, 256));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 1'000'000));
}
BENCHMARK(BM_ParseDigitList)->Arg(1'000'000)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_PackBank(benchmark::State& state) {
  const std::size_t bank_len = static_cast<std::size_t>(state.range(0));
  BankBytes digits;
  for (std::size_t d = 0; d < 7; ++d) {  // Digit8 stays empty, so the mask matters too
    for (std::size_t i = 0; i < bank_len; ++i) digits[d].push_back(static_cast<std::uint8_t>(i * 37 + d));
  }
  for (auto _ : state) benchmark::DoNotOptimize(pack_bank(digits, bank_len));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 8 * bank_len));
}
BENCHMARK(BM_PackBank)->Arg(128)->Arg(256);

// A whole run, report and image file included. The report and the
// warnings go to a scratch file for the duration.
void BM_WholeRun(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("bitloom_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string config = (dir / "bitloom.ini").string();
  const std::string text = lpc_text(static_cast<std::size_t>(state.range(0)));
  std::ofstream(config) << text;
  const int saved_stdout = ::dup(1);
  const int saved_stderr = ::dup(2);
  const int scratch = ::open((dir / "report.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  for (auto _ : state) {
    std::fflush(stdout);
    ::dup2(scratch, 1);
    ::dup2(scratch, 2);
    // The files are opened as the start-up checks open them.
    const CommandLine command_line =
        check_command_line(parse_command_line({"-c", config, "-o", (dir / "quorvel.bin").string()}));
    const int status =
        command_line.outcome == CommandLineOutcome::run ? run(command_line.paths, StandardStreams{}) : 2;
    std::fflush(stdout);
    ::dup2(saved_stdout, 1);
    ::dup2(saved_stderr, 2);
    if (status != 0) state.SkipWithError("the run failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  ::close(scratch);
  ::close(saved_stdout);
  ::close(saved_stderr);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WholeRun)->Arg(256)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bitloom

BENCHMARK_MAIN();
