// Runs the built bitloom binary in a folder and captures what it says.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bitloom::testing {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  ///< exit status, or 128 + signal
  std::string out{};
  std::string err{};
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

/// A fresh, empty folder that is removed with the object.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "bitloom_test_XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

/// How to start the program beyond its arguments.
struct RunOptions {
  std::string binary = BITLOOM_BINARY;
  std::string stdin_path{};  ///< empty: an empty file
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;  ///< bytes of memory the program may map
  bool as_nobody = false;                      ///< drop root to uid/gid 65534
};

/// Runs the program with `args` in `dir` and collects its output.
inline Outcome run_in(const fs::path& dir, const std::vector<std::string>& args, RunOptions options = {}) {
  if (options.stdin_path.empty()) {
    options.stdin_path = (dir / ".stdin").string();
    write_file(options.stdin_path, "");
  }
  const fs::path out_path = dir / ".stdout";
  const fs::path err_path = dir / ".stderr";

  std::vector<std::string> argv_text{options.binary};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  Outcome outcome;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(options.stdin_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(dir.c_str()) != 0) {
      ::_exit(126);
    }
    const rlimit limit{options.file_size_limit, options.file_size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    const rlimit memory{options.address_space_limit, options.address_space_limit};
    if (::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(126);
    if (options.as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(126);
    }
    ::execv(options.binary.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  fs::remove(out_path);
  fs::remove(err_path);
  fs::remove(dir / ".stdin");
  return outcome;
}

}  // namespace bitloom::testing
