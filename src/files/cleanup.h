// Files a run makes and must not leave behind: the temporary file of a
// replacement, and the empty image file that a start-up check created. They
// are removed when the program ends without giving them the image, also
// when a signal ends it (any whose default action ends a program, but for
// SIGKILL, SIGSTOP, SIGXFSZ and the faults), or on Windows Ctrl-C,
// Ctrl-Break or closing the console.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bitloom {

/// Which file it is, whatever its name: the device (volume) that holds it
/// and its number there (inode, file index).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
};

/// A file to remove unless the program keeps it.
struct WatchedFile {
  /// The open folder that holds it; -1 where `name` is a whole path (on
  /// Windows, which names files by path only).
  int folder = -1;
  std::string name;
  /// Set for an empty file the program made: it is removed only while it is
  /// still that empty regular file. Unset: it is removed in any case.
  std::optional<FileIdentity> made;
};

/// Installs the handlers that remove the watched files and then end the
/// program as it would have ended without them. A signal ignored at start
/// stays ignored.
void install_cleanup_handlers();

/// Holds back those signals (on Windows, the console handler) while it
/// lives, so that making a file and watching it, or renaming it and
/// forgetting it, are one step to a handler, and an in-place write is never
/// cut short.
struct SignalsHeld {
  std::uint64_t previous[16];  ///< the signal mask before; on Windows unused
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

/// Watches `file`. Returns the watch, or -1 with errno set when it can't be
/// watched: EMFILE when every watch is taken or no handle is left to hold
/// its folder, ENAMETOOLONG when its name is longer than a name in a folder
/// can be. A file that isn't watched must not be kept: nothing would remove
/// it should the program end early.
int watch_file(const WatchedFile& file);

/// Stops watching; the file stays. Sets `watch` to -1; -1 is no watch.
void forget_file(int* watch);

/// Removes the watched file now (under the rule of WatchedFile::made), stops
/// watching it and sets `watch` to -1. A file that can't be removed is
/// named by remove_watched_files().
void remove_watched_file(int* watch);

/// Removes every watched file, as the program does before it exits. Returns
/// a line for each file that could not be removed, now or earlier in the
/// run ("'quorvel.bin' can't be removed: Permission denied"), for the
/// program to report.
std::vector<std::string> remove_watched_files();

}  // namespace bitloom
