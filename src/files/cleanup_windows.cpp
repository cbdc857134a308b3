// Windows has no signals to catch; Ctrl-C, Ctrl-Break and closing the
// console window reach a program through a console control handler, which
// runs on a thread of its own. A lock, not a signal mask, keeps it from
// seeing a half-made watch. Windows also has no calls relative to an open
// folder, so a watch names its file by the whole path (see open_windows.cpp).
#include <array>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "files/cleanup.h"
#include "files/windows_support.h"

namespace bitloom {
namespace {

struct Watched {
  bool in_use = false;
  std::wstring path;
  bool only_if_empty = false;
  FileIdentity made;  ///< of the file that was made
  // Why removing it failed; the slot then keeps the path until the
  // program's last removal reports it. Set by the handler's removal too,
  // which has no way to tell anyone.
  DWORD left = 0;
};

// The one piece of global state, as on POSIX: the handler has nowhere else
// to find what it must remove. Only this file touches it.
struct Watches {
  std::recursive_mutex lock;
  std::array<Watched, 4> files;
};

Watches& watches() {
  static Watches all;
  return all;
}

// The identity of the file at `path`, without following a link.
bool identity_of(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool ok = ::GetFileInformationByHandle(handle, info) != 0;
  ::CloseHandle(handle);
  return ok;
}

// Called with the lock held.
void remove_one(Watched& w) {
  if (!w.in_use) return;
  w.in_use = false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool remove =
      !w.only_if_empty ||
      (identity_of(w.path, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
       info.dwVolumeSerialNumber == w.made.device &&
       ((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) == w.made.number &&
       info.nFileSizeHigh == 0 && info.nFileSizeLow == 0);
  // A file still open elsewhere (with delete sharing) goes when it closes.
  if (remove && ::DeleteFileW(w.path.c_str()) == 0 && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
    w.left = ::GetLastError();
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  const std::lock_guard<std::recursive_mutex> held(watches().lock);
  for (Watched& w : watches().files) remove_one(w);
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      // The status Windows gives a program that Ctrl-C ended, so that a
      // script sees the run was cut short; returning to the default handler
      // gives 0 on wine. The lock is still held, so no new file can be made
      // in between. TerminateProcess, not ExitProcess: the main thread may
      // hold the C runtime's stream locks, which ExitProcess would wait for.
      ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
      break;
    default:
      break;
  }
  return FALSE;  // then the default: the program ends as it would have
}

}  // namespace

void install_cleanup_handlers() { ::SetConsoleCtrlHandler(on_console_event, TRUE); }

SignalsHeld::SignalsHeld() : previous{} { watches().lock.lock(); }

SignalsHeld::~SignalsHeld() { watches().lock.unlock(); }

int watch_file(const WatchedFile& file) {
  std::wstring path;
  if (!to_wide(file.name, &path)) {
    errno = ENAMETOOLONG;  // no name Windows could hold
    return -1;
  }
  const std::lock_guard<std::recursive_mutex> held(watches().lock);
  std::array<Watched, 4>& files = watches().files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].in_use || files[i].left != 0) continue;
    files[i] = Watched{true, path, file.made.has_value(), file.made.value_or(FileIdentity{})};
    return static_cast<int>(i);
  }
  errno = EMFILE;
  return -1;
}

void forget_file(int* watch) {
  if (*watch < 0) return;
  const std::lock_guard<std::recursive_mutex> held(watches().lock);
  watches().files[static_cast<std::size_t>(*watch)].in_use = false;
  *watch = -1;
}

void remove_watched_file(int* watch) {
  if (*watch < 0) return;
  const std::lock_guard<std::recursive_mutex> held(watches().lock);
  remove_one(watches().files[static_cast<std::size_t>(*watch)]);
  *watch = -1;
}

std::vector<std::string> remove_watched_files() {
  const std::lock_guard<std::recursive_mutex> held(watches().lock);
  std::vector<std::string> left;
  for (Watched& w : watches().files) {
    remove_one(w);
    if (w.left == 0) continue;
    left.push_back("'" + to_utf8(w.path) + "' can't be removed: " + error_words(w.left));
    w.left = 0;
  }
  return left;
}

}  // namespace bitloom
