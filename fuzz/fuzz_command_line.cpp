// parse_command_line on arbitrary argument lists (separated by NUL bytes),
// inside a private temporary folder. Values are rewritten so that no path
// can leave that folder. It must never crash.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/command_line.h"

using namespace bitloom;

namespace {

// No absolute paths and no way up: every path stays inside the folder.
std::string confine(std::string arg) {
  for (std::size_t at; (at = arg.find("..")) != std::string::npos;) arg.replace(at, 2, "__");
  for (std::size_t at; (at = arg.find("=/")) != std::string::npos;) arg.replace(at, 2, "=_");
  while (!arg.empty() && arg.front() == '/') arg.erase(0, 1);
  // "-c/x" and "-o/x" attach an absolute value too.
  if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-' && arg[2] == '/') arg[2] = '_';
  return arg;
}

std::filesystem::path folder;
unsigned runs = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "bitloom_fuzz_XXXXXX").string();
  folder = ::mkdtemp(pattern.data());
  std::filesystem::current_path(folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  std::filesystem::create_directory("sub");
  FILE* data = std::fopen("bitloom.ini", "w");
  std::fputs("[Main]\npack = bank0\n", data);
  std::fclose(data);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(confine(current));
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) args.push_back(confine(current));

  const CommandLine result = parse_command_line(args);
  if (result.outcome == CommandLineOutcome::error && result.message.empty()) std::abort();
  if (result.outcome == CommandLineOutcome::run &&
      (result.paths.config.fd < 0 || result.paths.output.fd < 0)) {
    std::abort();
  }

  // Keep the folder small: remove the empty files that output checks made.
  if (++runs % 1000 == 0) {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      const auto name = entry.path().filename().string();
      if (name != "bitloom.ini" && name != "sub" && entry.is_regular_file()) {
        std::filesystem::remove(entry.path());
      }
    }
  }
  return 0;
}
