// Runs the built bitloom binary in a folder and captures what it says.
#pragma once

#ifdef _WIN32
#include <windows.h>
// windows.h names ReplaceFileA or ReplaceFileW so; the tests name a suite so.
#undef ReplaceFile
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bitloom::testing {

namespace fs = std::filesystem;

#ifdef _WIN32
inline constexpr bool on_windows = true;
#else
inline constexpr bool on_windows = false;
#endif

struct Outcome {
  int status = -1;        ///< exit status, or 128 + signal
  std::string out{};      ///< stdout; on Windows with CRLF line ends read as LF
  std::string err{};      ///< stderr, likewise
  std::string raw_out{};  ///< stdout byte for byte
  std::string raw_err{};
  std::vector<std::string> calls{};  ///< the traced system calls, in order (POSIX only)
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Straight into room for the whole file, rather than a character at a
  // time into a string that grows: the tests are built unoptimised, and
  // some rows compare files of many MiB.
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  std::string text;
  if (!error) text.reserve(static_cast<std::size_t>(size));
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    text.append(block, static_cast<std::size_t>(in.gcount()));
  }
  return text;
}

inline void write_file(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

/// `text` with each CRLF read as LF: Windows programs end their lines in CRLF.
inline std::string unix_line_ends(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  }
  return out;
}

/// A path from UTF-8 text, whatever the system's narrow encoding is.
inline fs::path utf8_path(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

/// True when permission bits don't bind this process.
inline bool running_as_root() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() == 0;
#endif
}

/// A fresh, empty folder that is removed with the object.
struct TempDir {
  fs::path path;
  TempDir() {
#ifdef _WIN32
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    const fs::path base = std::wstring(temp, length);
    static unsigned counter = 0;
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
      path = base / ("bitloom_test_" + std::to_string(::GetCurrentProcessId()) + "_" +
                     std::to_string(::GetTickCount64()) + "_" + std::to_string(counter++));
      if (::CreateDirectoryW(path.c_str(), nullptr) != 0) break;
    }
#else
    std::string pattern = (fs::temp_directory_path() / "bitloom_test_XXXXXX").string();
    path = ::mkdtemp(pattern.data());
#endif
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

#ifdef _WIN32
/// How to start the program beyond its arguments.
struct RunOptions {
  std::string binary = BITLOOM_BINARY;
  std::string stdin_path{};    ///< empty: an empty file
  bool stdout_broken = false;  ///< stdout is a pipe whose reading end is closed
};

// One word of a command line as CommandLineToArgvW and the C runtime read
// it back: quoted, with backslashes doubled only before a quote.
inline std::wstring quoted(const std::wstring& word) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

inline HANDLE inheritable(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

/// Starts `binary` with `command_line` in `dir`, with the inheritable
/// handles given as its standard streams and CreateProcessW's `flags`.
inline bool start_child(const fs::path& binary, std::wstring command_line, const fs::path& dir, HANDLE in,
                        HANDLE out, HANDLE err, DWORD flags, PROCESS_INFORMATION* process) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  return ::CreateProcessW(binary.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                          dir.c_str(), &startup, process) != 0;
}

/// Runs the program with `args` in `dir` and collects its output.
inline Outcome run_in(const fs::path& dir, const std::vector<std::string>& args, RunOptions options = {}) {
  // The program's own streams live outside the folder, which must hold
  // nothing but what the test puts there.
  const TempDir scratch;
  if (options.stdin_path.empty()) {
    options.stdin_path = (scratch.path / "stdin").string();
    write_file(options.stdin_path, "");
  }
  const fs::path out_path = scratch.path / "stdout";
  const fs::path err_path = scratch.path / "stderr";
  Outcome outcome;

  std::wstring command_line = quoted(utf8_path(options.binary).wstring());
  for (const std::string& arg : args) command_line += L" " + quoted(utf8_path(arg).wstring());
  const HANDLE in = inheritable(options.stdin_path, GENERIC_READ, OPEN_EXISTING);
  HANDLE out = inheritable(out_path, GENERIC_WRITE, CREATE_ALWAYS);
  if (options.stdout_broken) {
    // Nobody will read it: every write to it fails, as on POSIX after the
    // reader of `| head` is gone.
    ::CloseHandle(out);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reader = INVALID_HANDLE_VALUE;
    if (::CreatePipe(&reader, &out, &inherit, 0) == 0) out = INVALID_HANDLE_VALUE;
    if (reader != INVALID_HANDLE_VALUE) ::CloseHandle(reader);
  }
  const HANDLE err = inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION process{};
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
      start_child(utf8_path(options.binary), command_line, dir, in, out, err, 0, &process)) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    outcome.status = static_cast<int>(status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  } else {
    outcome.status = 127;
  }
  for (HANDLE handle : {in, out, err}) {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  outcome.raw_out = read_file(out_path);
  outcome.raw_err = read_file(err_path);
  // Windows programs end their lines in CRLF; the tests compare with LF.
  outcome.out = unix_line_ends(outcome.raw_out);
  outcome.err = unix_line_ends(outcome.raw_err);
  return outcome;
}

#else
inline const char* const strace_binary = "/usr/bin/strace";

/// The words that start a program built by this build: none natively, and
/// qemu-user and the target's loader for a cross build. exec alone would fail there
/// ("Exec format error"): binfmt_misc isn't set up to find qemu.
inline std::vector<std::string> target_runner() {
#ifdef BITLOOM_EMULATOR
  return {BITLOOM_EMULATOR};
#else
  return {};
#endif
}

/// True when the programs run under an emulator, where what the tests can
/// watch and limit is the emulator's, not the program's.
#ifdef BITLOOM_EMULATOR
inline constexpr bool under_emulator = true;
#else
inline constexpr bool under_emulator = false;
#endif

/// How to start the program beyond its arguments.
struct RunOptions {
  std::string binary = BITLOOM_BINARY;
  bool host_program = false;  ///< `binary` is the build machine's own (bash): no emulator
  std::string stdin_path{};   ///< empty: an empty file
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;  ///< bytes of memory the program may map
  bool as_nobody = false;                      ///< drop root to uid/gid 65534
  std::vector<gid_t> groups{};                 ///< nobody's supplementary groups
  std::vector<int> closed{};                   ///< standard descriptors closed at start
  std::string stdout_path{};                   ///< a file stdout goes to, uncaptured (/dev/full)
  std::string stderr_path{};                   ///< a file stderr goes to, uncaptured
  bool append = false;              ///< stdout_path and stderr_path are appended to, as >> does, not emptied
  bool stderr_into_stdout = false;  ///< stderr shares stdout's open file and offset, as 2>&1 does
  bool stdin_never_ends = false;    ///< stdin is a pipe that stays open and empty
  bool stderr_broken = false;       ///< stderr is a pipe nobody reads: writing to it raises SIGPIPE
  /// Runs under strace, logging these system calls ("fsync,rename") into
  /// Outcome::calls, and tampering with them as `inject` says
  /// ("fsync:signal=TERM:when=1").
  std::string traced{};
  std::string inject{};
  /// Only the calls on this file (strace -P, an absolute path) are traced,
  /// and counted by `inject`'s when=: the loader's own reads don't count.
  std::string traced_path{};
  /// How many descriptors the program may hold open (ulimit -n).
  rlim_t open_files_limit = RLIM_INFINITY;
  /// Sends this signal as soon as the file `made` exists in the folder.
  int signal = 0;
  std::string made{};
};

/// The names of the system calls in an strace log, in order.
inline std::vector<std::string> call_names(const std::string& log) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < log.size()) {
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? log.size() : end + 1;
    const std::size_t paren = line.find('(');
    if (paren == std::string::npos || paren == 0) continue;
    const std::string name = line.substr(0, paren);
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos) {
      names.push_back(name);
    }
  }
  return names;
}

/// Runs the program with `args` in `dir` and collects its output.
inline Outcome run_in(const fs::path& dir, const std::vector<std::string>& args, RunOptions options = {}) {
  // The program's own streams live outside the folder, which may be
  // read-only to it and must hold nothing but what the row puts there.
  const TempDir scratch;
  if (options.stdin_path.empty()) {
    options.stdin_path = (scratch.path / "stdin").string();
    write_file(options.stdin_path, "");
  }
  const fs::path out_path = scratch.path / "stdout";
  const fs::path err_path = scratch.path / "stderr";

  // Outside the folder, which may be read-only to the user the row runs as.
  std::string trace_name = (fs::temp_directory_path() / "bitloom_trace_XXXXXX").string();
  const int trace_fd = options.traced.empty() ? -1 : ::mkstemp(trace_name.data());
  if (trace_fd >= 0) {
    ::fchmod(trace_fd, 0666);
    ::close(trace_fd);
  }
  const fs::path trace_path = trace_fd >= 0 ? fs::path(trace_name) : scratch.path / "trace";
  std::vector<std::string> argv_text;
  if (!options.traced.empty()) {
    argv_text = {strace_binary, "-qq", "-o", trace_path.string(), "-e", "trace=" + options.traced};
    if (!options.inject.empty()) argv_text.insert(argv_text.end(), {"-e", "inject=" + options.inject});
    if (!options.traced_path.empty()) argv_text.insert(argv_text.end(), {"-P", options.traced_path});
  }
  if (!options.host_program) {
    const std::vector<std::string> runner = target_runner();
    argv_text.insert(argv_text.end(), runner.begin(), runner.end());
  }
  argv_text.push_back(options.binary);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  const fs::path fifo_path = scratch.path / "stdin-pipe";
  int never_ending = -1;
  if (options.stdin_never_ends) {
    // Held open for writing here and never written: the program waits for
    // data that doesn't come.
    ::mkfifo(fifo_path.c_str(), 0666);
    never_ending = ::open(fifo_path.c_str(), O_RDWR | O_CLOEXEC);
    options.stdin_path = fifo_path.string();
  }
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  Outcome outcome;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(options.stdin_path.c_str(), O_RDONLY);
    const fs::path stdout_path = options.stdout_path.empty() ? out_path : fs::path(options.stdout_path);
    const fs::path stderr_path = options.stderr_path.empty() ? err_path : fs::path(options.stderr_path);
    const int mode = options.append ? O_APPEND : O_TRUNC;
    const int out = ::open(stdout_path.c_str(), O_WRONLY | O_CREAT | mode, 0666);
    // A duplicate shares the open file and its offset, as the shell's 2>&1 makes it.
    const int err = options.stderr_into_stdout ? ::dup(out)
                                               : ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | mode, 0666);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(dir.c_str()) != 0) {
      ::_exit(126);
    }
    for (const int fd : {in, out, err}) {
      if (fd > 2) ::close(fd);
    }
    int broken[2];
    if (options.stderr_broken &&
        (::pipe(broken) != 0 || ::close(broken[0]) != 0 || ::dup2(broken[1], 2) < 0)) {
      ::_exit(126);
    }
    // A signal that dumps core (SIGQUIT) must leave nothing in the folder.
    const rlimit no_core{0, 0};
    if (::setrlimit(RLIMIT_CORE, &no_core) != 0) ::_exit(126);
    const rlimit limit{options.file_size_limit, options.file_size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    const rlimit memory{options.address_space_limit, options.address_space_limit};
    if (::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(126);
    if (options.open_files_limit != RLIM_INFINITY) {
      // The program starts with the standard three alone, as from a shell,
      // so that the limit falls where the row means it to.
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      const rlimit open_files{options.open_files_limit, options.open_files_limit};
      if (::setrlimit(RLIMIT_NOFILE, &open_files) != 0) ::_exit(126);
    }
    if (options.as_nobody && (::setgroups(options.groups.size(), options.groups.data()) != 0 ||
                              ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(126);
    }
    for (const int fd : options.closed) ::close(fd);
    if (!options.traced.empty()) {
      // LeakSanitizer can't work under ptrace: a sanitized build would fail
      // every traced run at its exit.
      const char* asan = std::getenv("ASAN_OPTIONS");
      const std::string value =
          std::string(asan != nullptr && *asan != '\0' ? asan + std::string(":") : "") + "detect_leaks=0";
      ::setenv("ASAN_OPTIONS", value.c_str(), 1);
    }
    ::execv(argv_text[0].c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  bool reaped = false;
  if (options.signal != 0) {
    // Interrupts the program as soon as the file exists; gives up after 10 s.
    bool sent = false;
    for (int i = 0; i < 1000 && !reaped; ++i) {
      reaped = ::waitpid(pid, &status, WNOHANG) == pid;
      std::error_code ignored;
      if (!reaped && !sent && fs::exists(fs::symlink_status(dir / options.made, ignored))) {
        ::kill(pid, options.signal);
        sent = true;
      }
      if (!reaped) ::usleep(10'000);
    }
    if (!reaped) ::kill(pid, SIGKILL);
  }
  if (!reaped) ::waitpid(pid, &status, 0);
  if (never_ending >= 0) ::close(never_ending);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  outcome.raw_out = outcome.out;
  outcome.raw_err = outcome.err;
  outcome.calls = call_names(read_file(trace_path));
  std::error_code ignored;
  fs::remove(trace_path, ignored);
  return outcome;
}

#endif

}  // namespace bitloom::testing
