#include "files/cleanup.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

namespace bitloom {
namespace {

// Every signal whose default action ends the program, so that none of them
// leaves a file behind or cuts an in-place write in two; but not those that
// can't be caught (SIGKILL, SIGSTOP), SIGXFSZ, which stays ignored so that
// the file-size limit is a write error, nor the faults (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS), which mean a bug and must reach a
// debugger or a sanitizer as they are.
constexpr int ending_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGABRT, SIGPIPE,   SIGALRM,
    SIGTERM, SIGUSR1, SIGUSR2,   SIGXCPU, SIGVTALRM, SIGPROF,
#ifdef __linux__  // elsewhere these are ignored by default, or missing
    SIGIO,   SIGPWR,  SIGSTKFLT,
#endif
};

template <class Each>
void for_each_ending_signal(Each each) {
  for (const int sig : ending_signals) each(sig);
#ifdef SIGRTMIN
  // The real-time signals end a program too; SIGRTMIN is no constant.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
#endif
}

// A watched file, named by its folder (a handle of the watch's own) and its
// name there, so that the handler needs no path and no memory of its own.
struct Watched {
  volatile sig_atomic_t in_use = 0;
  int folder = -1;
  char name[256] = {};  // a name in a folder has at most 255 bytes
  bool only_if_empty = false;
  FileIdentity made;
  // Set when removing it outside a signal handler failed: the errno value.
  // The slot then keeps the name until the program's last removal reports it.
  int left = 0;
};

static_assert(sizeof(sigset_t) <= sizeof(SignalsHeld::previous), "a signal mask fits SignalsHeld");

sigset_t* previous_mask(SignalsHeld* held) { return reinterpret_cast<sigset_t*>(held->previous); }

// The one piece of global state: a signal handler has nowhere else to find
// what it must remove. Only this file touches it. A run watches at most the
// image file the start-up check made and one temporary file.
std::array<Watched, 4> watched;

sigset_t handled_set() {
  sigset_t set;
  sigemptyset(&set);
  for_each_ending_signal([&set](int sig) { sigaddset(&set, sig); });
  return set;
}

// Async-signal-safe: only fstatat, unlinkat and close. Returns 0, or the
// errno value of a removal that failed; a file already gone is no failure.
int remove_one(Watched& w) {
  if (w.in_use == 0) return 0;
  w.in_use = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  struct stat st {};
  const bool remove =
      !w.only_if_empty || (::fstatat(w.folder, w.name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_dev) == w.made.device &&
                           static_cast<std::uint64_t>(st.st_ino) == w.made.number && st.st_size == 0);
  const int error = !remove || ::unlinkat(w.folder, w.name, 0) == 0 || errno == ENOENT ? 0 : errno;
  ::close(w.folder);
  w.folder = -1;
  return error;
}

// Outside a signal handler, with the signals held: a file that can't be
// removed is kept in mind, so that the program says so before it exits.
void remove_and_check(Watched& w) {
  if (const int error = remove_one(w); error != 0) w.left = error;
}

void on_signal(int sig) {
  // Nothing can be told from here: a file that stays, stays.
  for (Watched& w : watched) remove_one(w);
  // Then end as the signal would have ended the program without us, so
  // that the shell and make see the same status.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(sig, &default_action, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(sig);
}

}  // namespace

void install_cleanup_handlers() {
  const sigset_t all = handled_set();
  for_each_ending_signal([&all](int sig) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_mask = all;  // one handler at a time
    ::sigaction(sig, &action, nullptr);
  });
}

SignalsHeld::SignalsHeld() : previous{} {
  const sigset_t set = handled_set();
  ::sigprocmask(SIG_BLOCK, &set, previous_mask(this));
}

SignalsHeld::~SignalsHeld() { ::sigprocmask(SIG_SETMASK, previous_mask(this), nullptr); }

int watch_file(const WatchedFile& file) {
  int error = ENAMETOOLONG;
  if (file.name.size() < sizeof(Watched::name)) {
    error = EMFILE;  // every slot taken, unless one is free below
    const SignalsHeld held;
    for (std::size_t i = 0; i < watched.size(); ++i) {
      Watched& w = watched[i];
      if (w.in_use != 0 || w.left != 0) continue;
      w.folder = ::fcntl(file.folder, F_DUPFD_CLOEXEC, 3);
      if (w.folder < 0) {
        error = errno;
        break;
      }
      std::memcpy(w.name, file.name.c_str(), file.name.size() + 1);
      w.only_if_empty = file.made.has_value();
      w.made = file.made.value_or(FileIdentity{});
      std::atomic_signal_fence(std::memory_order_seq_cst);
      w.in_use = 1;
      return static_cast<int>(i);
    }
  }
  errno = error;
  return -1;
}

void forget_file(int* watch) {
  if (*watch < 0) return;
  const SignalsHeld held;
  Watched& w = watched[static_cast<std::size_t>(*watch)];
  *watch = -1;
  if (w.in_use == 0) return;
  w.in_use = 0;
  ::close(w.folder);
  w.folder = -1;
}

void remove_watched_file(int* watch) {
  if (*watch < 0) return;
  const SignalsHeld held;
  remove_and_check(watched[static_cast<std::size_t>(*watch)]);
  *watch = -1;
}

std::vector<std::string> remove_watched_files() {
  const SignalsHeld held;
  std::vector<std::string> left;
  for (Watched& w : watched) {
    remove_and_check(w);
    if (w.left == 0) continue;
    left.push_back(std::string("'") + w.name + "' can't be removed: " + std::strerror(w.left));
    w.left = 0;
  }
  return left;
}

}  // namespace bitloom
