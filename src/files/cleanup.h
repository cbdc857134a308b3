// Files a run makes and must not leave behind: the temporary file of a
// replacement, and the empty image file that a start-up check created. They
// are removed when the program ends without giving them the image, also
// when a signal ends it (any whose default action ends a program, but for
// SIGKILL, SIGSTOP, SIGXFSZ and the faults).
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <string>

namespace bitloom {

/// Installs the handlers that remove the watched files and then end the
/// program by the same signal. A signal ignored at start stays ignored.
void install_cleanup_handlers();

/// Holds back those signals while it lives, so that making a file and
/// watching it, or renaming it and forgetting it, are one step to a handler,
/// and an in-place write is never cut short.
struct SignalsHeld {
#ifndef _WIN32  // Windows holds a lock instead; see cleanup_windows.cpp
  sigset_t previous;
#endif
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

/// Watches the file `name` in the open folder `folder`. With `made` (what
/// fstat said just after creating it), the file is removed only while it is
/// still that empty regular file; without, it is removed in any case.
/// Returns the watch, or -1 when none is free.
int watch_file(int folder, const std::string& name, const struct stat* made);

/// Stops watching; the file stays. Sets `watch` to -1; -1 is no watch.
void forget_file(int* watch);

/// Removes the watched file now (under the rule of watch_file), stops
/// watching it and sets `watch` to -1.
void remove_watched_file(int* watch);

/// Removes every watched file, as the program does before it exits.
void remove_watched_files();

}  // namespace bitloom
