// A catalogue of hostile inputs and file-system states, run end to end. Each
// row says what the folder holds, how bitloom (or bitloom-unpack) is
// started, what it must say, and what every file must hold afterwards. Rows
// that need root (other users, groups, attributes only root may set) or a
// tool (strace, setfacl, setfattr) are skipped with a note where they can't
// run.
#include <gtest/gtest.h>

#ifdef _WIN32
namespace {

// The catalogue builds its file-system states with POSIX calls (lchown,
// symlinkat, extended attributes, FIFOs) and drives the program with
// signals, strace and closed descriptors. The rows that mean something on
// Windows run there as tests of their own in run_test.cpp and files_test.cpp
// (folders, read-only files, standard input, devices, Unicode paths).
TEST(BadInput, Catalogue) {
  // The skip keeps the catalogue's name in a Windows test report, with the reason beside it, so
  // its absence there can't be mistaken for a pass.
  GTEST_SKIP() << "its set-ups and signals are POSIX only; Run.Refuses* cover Windows";
}
// This test and the next carry the names they have in the POSIX branch, so a filter by name finds
// them on either system and reports a skip rather than no match.
TEST(BadInput, LpcDataFromEverySource) {
  GTEST_SKIP() << "bash process substitution and FIFOs are POSIX only; Run.ReadsStandardInputAsItIs runs";
}
TEST(BadInput, ImageIntoAFifo) { GTEST_SKIP() << "Windows has no FIFOs in the file system"; }

}  // namespace
#else
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>

#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;

// Bank1 Digit1 = (0x01,): mask 0xFE, bit 0 of item 0 at offset 1.
const std::string good_data = "[Main]\npack = bank1\n[Bank1]\nDigit1 = (0x01,)\n";
// Offset 0 is the lead byte 0xFF and offset 1 is item 0's bit 0, set by 0x01. From offset 2 on
// Digit1's bit reads 0 while the seven digits without data leave their bits at 1, which gives
// 0xFE. The sum is 2 * 255 + 2046 * 254 = 520194 = 0x7F002, the sum32 that unpacked_text names.
const std::string good_image = "\xFF\xFF" + std::string(2046, '\xFE');
// An earlier image, as a chip's dump begins: with 0xFF.
const std::string old_image = "\xFF" + std::string(2047, '\x5A');
// What bitloom-unpack -i rom.bin -p bank1 makes of good_image. The text
// mark on line 3 is the CRC-32 of the other lines, worked out apart from
// bitloom (with zlib).
const std::string unpacked_text =
    "# Unpacked from rom.bin by bitloom-unpack: one bank, 256 bytes per digit.\n"
    "# sum8 0x02, sum16 0xF002, sum32 0x0007F002, CRC-32 0xD581D788\n"
    "# Text mark 781d4220: bitloom-unpack replaces this file only while its other lines are as it wrote "
    "them\n"
    "[Main]\npack = bank1\n\n[Bank1]\nDigit1 = (\n    0x01,\n    )\n"
    "Digit2 = ()\nDigit3 = ()\nDigit4 = ()\nDigit5 = ()\nDigit6 = ()\nDigit7 = ()\nDigit8 = ()\n";
// unpacked_text as a run on old.bin wrote it: its own, with its own mark.
const std::string unpacked_from_old =
    "# Unpacked from old.bin by bitloom-unpack: one bank, 256 bytes per digit.\n"
    "# sum8 0x02, sum16 0xF002, sum32 0x0007F002, CRC-32 0xD581D788\n"
    "# Text mark f34df5d6: bitloom-unpack replaces this file only while its other lines are as it wrote "
    "them\n" +
    unpacked_text.substr(unpacked_text.find("[Main]"));
// What bitloom-unpack -o back.ini says of a file changed since it wrote it.
const std::string changed_since =
    "bitloom-unpack: error: argument -o/--output: 'back.ini' was changed since bitloom-unpack wrote it; "
    "refusing to overwrite it (-f replaces it)\n";

// `text` with `line` put before its line `before` (1-based), as sed's i does.
std::string with_line(const std::string& text, int before, const std::string& line) {
  std::size_t at = 0;
  for (int n = 1; n < before; ++n) at = text.find('\n', at) + 1;
  return text.substr(0, at) + line + "\n" + text.substr(at);
}

// `text` with its first `from` replaced by `to`.
std::string with_replaced(std::string text, const std::string& from, const std::string& to) {
  // `from` must occur in the text: otherwise find gives npos and replace throws std::out_of_range,
  // which ends the set-up instead of running the row on unchanged text.
  return text.replace(text.find(from), from.size(), to);
}

// Puts a CR before each LF and leaves other bytes alone, so it expects text with plain LF ends. A
// text mark worked out over the LF text no longer fits the result, which is what the CRLF row
// relies on.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// The calls that make a file survive a power cut: rename and the flushes.
const std::string durability_calls = "fsync,fdatasync,sync_file_range,rename,renameat,renameat2";

// What the image path must hold after the run. old_kept compares its bytes with those before;
// new_image compares with the row's `expected`; absent wants no entry, not even a dangling link;
// untouched wants the same presence as before and, for a regular file, the same bytes.
enum class After { old_kept, new_image, absent, untouched };
// Tells the two ways of writing apart: a temporary file renamed over the image gives the path a
// new inode number, while a write in place keeps the old one. It is compared when the image was a
// regular file before and after and the row doesn't set attributes_change.
enum class Inode { any, kept, new_file };  // of the image file, when it existed

// One run and what must hold after it. The rows name their fields with designated initializers,
// which C++ takes in declaration order only, so moving a field here breaks the rows that use it. A
// new field needs a default that leaves the existing rows' meaning alone.
struct Row {
  std::string what{};
  // May be left empty, and the test then runs in an empty folder. It runs as the user the tests
  // run as, even when the program itself is to run as nobody, so it can give files to other users
  // when that user is root.
  std::function<void(const fs::path&)> setup{};  // runs in an empty folder
  // Without arguments bitloom reads bitloom.ini and writes quorvel.bin, which is why the set-ups
  // below use those two names. For the bash rows the first word is -c, the second the script, and
  // the third the program that the script calls as $0.
  std::vector<std::string> args{};
  // A run ended by a signal is expected as 128 plus the signal's number, as a shell shows it. The
  // rows use 2 for bitloom and bitloom-unpack when an argument or a file it names is refused, and
  // 1 when the run itself fails.
  int status = 0;
  // An empty fragment is found in any text, so a row that leaves this or `err` out checks nothing
  // about that stream.
  std::string out{};  // a fragment stdout must hold
  std::string err{};  // a fragment stderr must hold
  // The default still checks something: a row that doesn't mention the image file fails if the run
  // makes one.
  After after = After::untouched;
  // Relative to the row's folder, and it may lead into a folder below it, such as
  // secret/quorvel.bin. Rows that write through a link name the link's target here, so that the
  // bytes are looked for where they should have landed.
  std::string image = "quorvel.bin";  // the file `after` speaks of
  // Checked on quorvel.bin whatever `image` says. Left false, it demands that quorvel.bin is no
  // link after the run, so a row that makes quorvel.bin a link has to set it.
  bool link_stays = false;            // quorvel.bin is a link before and after
  // Root passes permission checks that stop other users, so under root the program is run as
  // nobody. When the tests already run as an ordinary user, the row runs as that user.
  bool unprivileged = false;          // permission bits must count
  // The rows set 1024, half of an image, so that the limit is met while the 2048 bytes are being
  // written.
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;  // not under AddressSanitizer, which maps terabytes
  // Written to a file named .input in the row's folder and given to the program as its standard
  // input. An empty text counts as none, so this field can't ask for an empty standard input.
  std::string stdin_text{};
  std::string binary = BITLOOM_BINARY;
  // Compared when `after` is new_image, whatever program wrote the file: for bitloom-unpack it is
  // the text of a data file, and an empty string stands for a file that must be left with no
  // bytes.
  std::string expected = good_image;        // what new_image means
  // Lets the program's standard input be the very file that another argument names, which a copy
  // made from stdin_text could not be. It wins when both are set, as it is assigned last.
  std::string stdin_file{};                 // a file of the folder as stdin
  // Holds the program at its first read from standard input for as long as needed, so that a
  // signal can reach it there.
  bool stdin_never_ends = false;            // stdin a pipe that stays open and empty
  // The system gives the lowest free number to the next file opened, so with 1 or 2 closed here a
  // report or a warning could end up in the image file. Rows that close them look at the image
  // file's bytes for that reason.
  std::vector<int> closed{};                // standard descriptors closed at start
  // A path beginning with / is used as it is; any other is taken inside the row's folder. Since
  // the stream isn't captured then, `out` must stay empty, and a row that cares reads the file in
  // its `check`.
  std::string stdout_path{};                // stdout there (/dev/full), not captured
  std::string stderr_path{};                // stderr there, not captured
  bool append = false;                      // both appended to (>>), not emptied
  // Needed for the order of the two streams: opened separately on one path, each would have its
  // own offset and write over the other.
  bool stderr_into_stdout = false;          // 2>&1: stderr shares stdout's file and offset
  // Skips the row when the tests don't run as root. It doesn't make the program run as root or as
  // nobody: that is what `unprivileged` decides.
  bool needs_root = false;                  // other users, groups, security attributes
  std::vector<gid_t> groups{};              // the unprivileged user's groups
  // A whole path, looked for with fs::exists and not searched for in PATH. When it is missing the
  // row is skipped, and its set-up, which would fail without it, never starts.
  const char* tool = nullptr;               // a program the setup needs
  // A comma-separated list. With no `inject`, the calls logged are compared with `calls` even when
  // that is empty, so a row that traces must list what it expects; with `inject`, they are
  // compared only if `calls` isn't empty.
  std::string traced{};                     // system calls strace logs
  // In strace's own terms: error=EIO makes the call fail with that error, signal=N sends a signal
  // at the call, and when=N picks the Nth matching call alone.
  std::string inject{};                     // strace tampering with them
  // Given relative to the row's folder and handed on as a whole path. It matters for when=N: reads
  // of shared libraries and other files would otherwise be counted before the one the row means.
  std::string traced_path{};                // only the calls on this file of the folder, counted for `inject`
  std::vector<std::string> calls{};         // the traced calls, in order ("rename*" as rename)
  rlim_t open_files_limit = RLIM_INFINITY;  // ulimit -n
  // Sent by the test from outside, unlike the signals strace sends at a system call. Waiting for
  // `made` first makes sure that the start-up check has already made its file, so that there is
  // something to clean up.
  int signal = 0;                           // sent once the file `made` exists
  std::string made{};
  Inode inode = Inode::any;
  // Looked at without following links, so a dangling link under one of these names fails the row
  // as a file would.
  std::vector<std::string> absent{};  // other names that must not exist afterwards
  // Runs after the checks that `after` asks for and before the search for leftover files, so it
  // may still close or remove what the set-up made.
  std::function<void(const fs::path&)> check{};
  // Also leaves out the inode comparison, as both are made under the same condition.
  bool attributes_change = false;  // the image's mode or attributes differ after; `check` says how
  // The first write to it raises SIGPIPE in the program, so the row needs input that leads to a
  // message on stderr.
  bool stderr_broken = false;      // stderr a pipe nobody reads
  bool slow = false;               // seconds natively, minutes under a sanitizer or an emulator
  // Where the kernel refuses the link by itself, the run ends with the same message whether
  // bitloom looked at the link's owner or not, so a pass there would show nothing.
  bool kernel_refuses = false;     // so does a kernel that protects symlinks: skipped there
};

#if defined(__SANITIZE_ADDRESS__)
// GCC, and compilers that follow it, define this macro under -fsanitize=address.
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells it through __has_feature. The call stands in an #if of its own because a compiler
// without __has_feature can't parse it, even behind a defined() test in the same condition.
constexpr bool address_sanitizer = true;
#else
// A compiler that has __has_feature but reports no sanitizer.
constexpr bool address_sanitizer = false;
#endif
#else
// Neither way of asking exists, so the address-space row runs.
constexpr bool address_sanitizer = false;
#endif

// Read-only to everyone, the owner included, so that the rows mean the same
// whether the tests run as root (the row then runs as nobody) or not.
constexpr fs::perms read_only_folder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec;

// Longer than the 60 bytes an item's text is cut at, and not ASCII.
const std::string long_utf8_name =
    "\xC3\xBC"
    "berpr\xC3\xBC"
    "fung-der-sprachdaten-f\xC3\xBC"
    "r-den-quorvel-baustein-"
    "nummer-zwei.ini";

// What -o says of clock.ini, an LPC data file of the user's.
const std::string clock_refusal =
    "'clock.ini' is an LPC data file (it has a [Main] line); refusing to overwrite it (remove it first to "
    "replace it)\n";

// "[Main]\r\npack = bank0\r\n" as Notepad saves it in "Unicode".
const std::string utf16_le_clock = [] {
  // The mark FF FE, then each ASCII character followed by a zero byte: '[' becomes 5B 00. The
  // braces make a string of two characters; with parentheses the same arguments would mean a
  // repeat count and a character.
  std::string text = "\xFF\xFE";
  for (const char c : std::string("[Main]\r\npack = bank0\r\n")) text += std::string{c, '\0'};
  return text;
}();

// bitloom.ini is the name bitloom reads when no -c is given, so a row that uses this needs no
// argument for its data.
void with_data(const fs::path& dir, const std::string& data) { write_file(dir / "bitloom.ini", data); }

// quorvel.bin is the image bitloom writes when no -o is given. The old bytes differ from
// good_image from offset 1 on, so a file left half written matches neither.
void with_old_image(const fs::path& dir) { write_file(dir / "quorvel.bin", old_image); }

// Runs a set-up command such as setfacl; the row fails when it does.
void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// lchown changes a link itself and not the file it leads to, which the rows about other users'
// links depend on. A failed ASSERT leaves this function only; the test looks for it with
// HasFatalFailure once the set-up returns.
void owned_by(const fs::path& path, uid_t uid, gid_t gid) { ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0); }

// Given to a file's group in rows that then either add it to the user's groups, so that the user
// may hand a new file to it, or leave it out, so that the user may not.
constexpr gid_t daemon_group = 1;  // a group nobody (65534) is not in
// The user that the unprivileged rows run as under root. Files that must be the running user's own
// are given to it in the set-ups.
constexpr uid_t nobody = 65534;

// A chain of links, each a short relative target one folder further down,
// that ends more than PATH_MAX bytes below the folder: quorvel.bin ->
// D/n -> D/n -> ... -> rom.bin, with D a 200-byte folder name.
constexpr int deep_levels = 22;
// One level costs 201 bytes of path, the name and its slash, so 22 levels make 4422 bytes, past
// the 4096 of PATH_MAX. The name itself stays under the 255 bytes that file systems commonly allow
// for one part.
const std::string deep_name(200, 'D');

// Works downwards through open folder descriptors, because the whole path to the deeper levels
// would be too long for any call that takes it at once. With quorvel.bin and one n in each of 22
// folders the chain has 23 links, under the limit of 40, so length alone is what the row tries.
void make_deep_chain(const fs::path& dir) {
  // Held only as a starting point for the *at calls; the loop replaces it with the folder one
  // level down.
  int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  // A relative target is resolved from the folder that holds the link, so the short D/n leads one
  // level further down each time.
  ASSERT_EQ(::symlinkat((deep_name + "/n").c_str(), folder, "quorvel.bin"), 0);
  // Each pass makes the folder, steps into it and leaves a link n there. After the last pass the
  // chain ends at a rom.bin that doesn't exist yet: the run has to create it.
  for (int level = 1; level <= deep_levels; ++level) {
    // Made before the link that points into it is ever followed; the mode is cut by the umask.
    ASSERT_EQ(::mkdirat(folder, deep_name.c_str(), 0777), 0);
    // Opened while the parent is still open, since the name is looked up from the parent's
    // descriptor. Closing the parent first would leave nothing to look it up from.
    const int next = ::openat(folder, deep_name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    // Taken over before the check, so that after a failed open the ASSERT stops the function with
    // no further calls made on the closed parent.
    folder = next;
    ASSERT_GE(folder, 0);
    // Levels 1 to 21 point on to D/n; level 22 names the file itself.
    const std::string target = level < deep_levels ? deep_name + "/n" : "rom.bin";
    ASSERT_EQ(::symlinkat(target.c_str(), folder, "n"), 0);
  }
  ::close(folder);
}

// Removes what make_deep_chain made; remove_all can't reach that deep.
void remove_deep_chain(const fs::path& dir) {
  // Index k holds the folder at level k, 23 descriptors in all with the row's own folder at 0.
  // They are kept open because the way back up needs each parent, and no path can name the deep
  // ones.
  std::vector<int> folders{::open(dir.c_str(), O_RDONLY | O_DIRECTORY)};
  for (int level = 1; level <= deep_levels; ++level) {
    // If an open fails, -1 goes into the list and the calls made on it later fail too; results are
    // not checked here, as this is only clearing up.
    folders.push_back(::openat(folders.back(), deep_name.c_str(), O_RDONLY | O_DIRECTORY));
  }
  ::unlinkat(folders.back(), "rom.bin", 0);
  ::unlinkat(folders.back(), "n", 0);
  // Deepest first, because a folder can be removed only when it is empty. For level 22 the folder
  // D goes from level 21 and then the link n beside it, which leaves level 21 empty for the next
  // pass. At level 1 there is no n to remove, and quorvel.bin is left for the link check at the
  // end of the test.
  for (int level = deep_levels; level >= 1; --level) {
    ::close(folders[static_cast<std::size_t>(level)]);
    ::unlinkat(folders[static_cast<std::size_t>(level - 1)], deep_name.c_str(), AT_REMOVEDIR);
    ::unlinkat(folders[static_cast<std::size_t>(level - 1)], "n", 0);
  }
  ::close(folders[0]);
}

// Opens the folder to the unprivileged user that the row runs as.
void open_to_all(const fs::path& dir) {
  // Replaces the whole mode, so a sticky bit or a read-only folder has to be set after this call,
  // not before it.
  fs::permissions(dir, fs::perms::all);
  // Goes over the folder's direct entries only; what lies in a folder below keeps its mode, unless
  // a hard link to it also stands here.
  for (const auto& entry : fs::directory_iterator(dir)) {
    // fs::permissions follows links, so a link would change its target's mode, or throw when it
    // has no target.
    if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::all);
  }
}

// The text of a data file, made only when a row's set-up runs. Every test
// process lists the whole catalogue to find its own row, so the large texts
// below would otherwise be built again by each of them.
struct LazyText {
  // Called by text_of from within a row's set-up. What it builds is not kept, so each call costs
  // the whole text again.
  std::function<std::string()> make;
};

// This overload and the next let one generic set-up take either kind of text. A string literal
// lands here too, as it converts to std::string but not to LazyText.
std::string text_of(const std::string& text) { return text; }
// Here the large text is built at last, in the one process that runs the row.
std::string text_of(const LazyText& text) { return text.make(); }

// Digit1 names k<depth>, which names the key before it, and so on down to k0. For a depth of 2: k1
// = %(k0)s, k2 = %(k1)s, Digit1 = %(k2)s. However long the chain, the value is the one item 0x01,
// so the result must be good_image.
LazyText chain(int depth) {
  // `depth` is captured by value because the lambda runs long after chain() has returned.
  return {[depth] {
    std::string file = "[Main]\npack = bank1\n[Bank1]\nk0 = 0x01,\n";
    for (int i = 1; i <= depth; ++i) {
      file += "k" + std::to_string(i) + " = %(k" + std::to_string(i - 1) + ")s\n";
    }
    // With a depth of 1,000,000 a reader that called itself once per reference would need a
    // million nested calls; the rows expect such a chain to pack.
    return file + "Digit1 = %(k" + std::to_string(depth) + ")s\n";
  }};
}

// Thirty keys, each naming the one before ten times: written out, Digit1 would hold 10 to the
// power of 30 items from a file of a few kilobytes. The reader must give up by counting, as no
// memory or time would be enough to finish.
LazyText bomb() {
  return {[] {
    std::string file = "[Main]\npack = bank1\n[Bank1]\nk0 = 0x01,\n";
    for (int i = 1; i <= 30; ++i) {
      file += "k" + std::to_string(i) + " = ";
      // The ten references stand with nothing between them; the comma in k0's value separates the
      // items.
      for (int j = 0; j < 10; ++j) file += "%(k" + std::to_string(i - 1) + ")s";
      file += "\n";
    }
    return file + "Digit1 = %(k30)s\n";
  }};
}

// Keys c1 to c<times> in [Bank1], each naming the one before twice, over
// c0 = 1,; Digit1 to Digit8 take the last.
LazyText doubling(int times) {
  return {[times] {
    std::string file = "[Main]\npack = bank1\n[Bank1]\nc0 = 1,\n";
    for (int i = 1; i <= times; ++i) {
      // The reference is written once and used twice below, so each key doubles what the key
      // before it stands for.
      const std::string before = "%(c" + std::to_string(i - 1) + ")s";
      file += "c" + std::to_string(i) + " = " + before + before + "\n";
    }
    // Eight digits over the same key make a reader that works out each digit anew do the whole
    // count eight times.
    for (int d = 1; d <= 8; ++d)
      file += "Digit" + std::to_string(d) + " = %(c" + std::to_string(times) + ")s\n";
    return file;
  }};
}

// Digit1 takes c, which names b <count> times, which names a <count> times.
LazyText fan_out(int count) {
  // Two levels are enough: with a count of 3000 the digit would take 3000 * 3000 = 9,000,000
  // copies of a's value, though no key is nested more than three deep. So a limit on depth alone
  // would let it through.
  return {[count] {
    std::string b = "b = ";
    std::string c = "c = ";
    for (int i = 0; i < count; ++i) {
      b += "%(a)s";
      c += "%(b)s";
    }
    return "[Main]\npack = bank1\n[Bank1]\na = 1,\n" + b + "\n" + c + "\nDigit1 = %(c)s\n";
  }};
}

// Two million keys in [Bank1]: about 21 MB of text, more than 64 MiB read.
LazyText many_keys() {
  // The keys all have different names, so the run can't be ended by a key given twice. The row
  // that uses this allows the program 64 MiB of address space, which the records for the keys
  // don't fit in.
  return {[] {
    std::string file = "[Main]\npack = bank1\n[Bank1]\n";
    for (int i = 0; i < 2'000'000; ++i) file += "k" + std::to_string(i) + "=1\n";
    return file;
  }};
}

// Good data and an old image, both open to the unprivileged user a row
// runs as.
void old_image_open_to_all(const fs::path& dir) {
  // The two files come first, since open_to_all changes only what is already in the folder; a file
  // made afterwards would keep the mode of the user who made it.
  with_data(dir, good_data);
  with_old_image(dir);
  open_to_all(dir);
}

// Good data and an old image, in a folder that takes no new file: the
// image can only be written in place.
void old_image_in_read_only_folder(const fs::path& dir) {
  // The folder is closed last: once it is read-only an ordinary user can create nothing in it, and
  // the two files need to be there already.
  old_image_open_to_all(dir);
  fs::permissions(dir, read_only_folder);
}

// Neither root nor nobody, so a file given to this number belongs to another user in whichever way
// the row runs the program.
constexpr uid_t stranger = 4242;  // a user who shares a sticky folder with the one who runs bitloom
// Well above the numbers that a test process gets for its own files in the ordinary way, and one
// the program can name as /dev/fd/50 because it inherits the descriptor.
constexpr int unnamed_fd = 50;    // the test's own handle on a file it has removed

// Makes `dir` sticky with `perms`, as /tmp is (1777).
void sticky(const fs::path& dir, fs::perms perms) { fs::permissions(dir, perms | fs::perms::sticky_bit); }

// Good data, a folder "secret" of the one who runs bitloom, and a link
// "evil" to it of `owner`'s, its target spelled `target` ("secret", or the
// folder's whole path when empty): an image written to evil/quorvel.bin
// lands in secret.
void with_folder_link(const fs::path& dir, const std::string& target, uid_t owner) {
  // The data file and the folder "secret" stay the test user's own; only the link is given away
  // below.
  with_data(dir, good_data);
  fs::create_directory(dir / "secret");
  // Both spellings matter because a relative target is followed from the folder at hand and a
  // whole path from the root, so the walk over the path's parts has to judge the link's owner in
  // each case.
  fs::create_symlink(target.empty() ? (dir / "secret").string() : target, dir / "evil");
  // Changes the link's owner and not the folder's: "secret" must go on belonging to the one whose
  // files the link would lead into.
  owned_by(dir / "evil", owner, owner);
}

// "l1" -> "l2" -> ... -> "l<count>" -> "target.bin", and "d" -> ".", so
// that d/d/.../l1 leads to target.bin through as many links as it has
// parts.
void with_link_chain(const fs::path& dir, int count) {
  // target.bin is not made here, so a row that expects success also expects the run to create it
  // at the chain's end.
  with_data(dir, good_data);
  // A link to the folder itself: each d/ in a path uses up one link and stays in the same place,
  // so a path can have as many links among its folders as a row wants.
  fs::create_symlink(".", dir / "d");
  // With a count of 3, l1 leads to l2, l2 to l3 and l3 to target.bin. A path of thirty d/ and l1
  // with a count of 10 follows 30 + 10 = 40 links.
  for (int i = 1; i <= count; ++i) {
    fs::create_symlink(i < count ? "l" + std::to_string(i + 1) : "target.bin",
                       dir / ("l" + std::to_string(i)));
  }
}

// Gives an empty string for a count of 0 or less.
std::string repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

// "././…/name", 4,097 bytes: longer than PATH_MAX, its folder part shorter.
std::string long_dot_path(const std::string& name) {
  // For rom.bin, (4097 - 7) / 2 = 2045 repeats make 4090 bytes, and the name brings them to 4097.
  // The name's length has to be odd: an even one loses a byte in the division and gives 4096.
  return repeat("./", (4097 - static_cast<int>(name.size())) / 2) + name;
}

// Good data, and an old image of nobody's with `mode`, in a folder open to
// all, for the rows that run as nobody.
void owned_image_with_mode(const fs::path& dir, int mode) {
  // open_to_all gives the image mode 0777 first; the mode that the row asks for replaces it at the
  // end.
  old_image_open_to_all(dir);
  owned_by(dir / "quorvel.bin", nobody, nobody);
  // After the change of owner, which clears set-ID bits.
  ASSERT_EQ(::chmod((dir / "quorvel.bin").c_str(), static_cast<mode_t>(mode)), 0);
}

// Writes `text` into the FIFO once a reader has opened it, doing `before`
// first, from a process of its own that nobody waits for.
void feed_after(const fs::path& fifo, const std::string& text, const std::function<void()>& before) {
  // Forks twice: the first child ends at once and is reaped below, so the writer is nobody's child
  // here and the test neither waits for it nor leaves a zombie. It has to be a process of its own,
  // as opening a FIFO for writing blocks until there is a reader.
  const pid_t child = ::fork();
  if (child == 0) {
    // The copy made here is the one that writes; the first child falls through to its own exit.
    if (::fork() == 0) {
      // Returns once the program has opened the FIFO for reading, which marks the point in the run
      // where `before` may act.
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      // The writing end is open by now and nothing has been written, so the program is held at its
      // read and can't meet the end of the data. Whatever `before` changes is therefore in place
      // before the first byte arrives.
      before();
      // _exit leaves without running the test program's exit handlers or flushing the stdio
      // buffers copied by fork, which would otherwise print its pending output a second time.
      if (fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) ::_exit(0);
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
}

// Feeds `text` into a FIFO from another process in two halves: the first,
// then, once the reader has taken it all (so the start-up checks are done),
// `between`, then the rest.
void feed_in_two(const fs::path& fifo, const std::string& text, const std::function<void()>& between) {
  // Forks twice, as feed_after does and for the same reasons. The difference is the moment:
  // `between` runs when the reader has already taken some data, and so is past the checks it makes
  // before reading.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::fork() == 0) {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      // good_data has 45 bytes, so 22 go first and 23 follow. A text of one byte would make the
      // first half empty, and then there would be nothing to show that the reader had begun.
      const std::size_t half = text.size() / 2;
      // A write that fails or falls short ends the writer; its end closes, the program sees less
      // data than the row gave, and the row's own checks fail.
      if (fd < 0 || ::write(fd, text.data(), half) != static_cast<ssize_t>(half)) ::_exit(1);
      // Set by FIONREAD to the number of bytes that are written but not yet read.
      int waiting = 0;
      // Asks once a millisecond whether the pipe has been emptied, at most 5000 times, so after
      // about five seconds it goes on anyway and can't hang the test run.
      for (int tries = 0; tries < 5000 && ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0; ++tries) {
        ::usleep(1000);
      }
      // The reader has the first half and waits for more, since the writing end is still open.
      between();
      // Taken as the difference, so that a text of odd length loses no byte.
      const std::size_t rest = text.size() - half;
      ::_exit(::write(fd, text.data() + half, rest) == static_cast<ssize_t>(rest) ? 0 : 1);
    }
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
}

// Called in the writer's process, where a gtest assertion would be recorded in a copy that nobody
// reads. So it returns quietly on failure, and the row's `check`, which compares the whole file,
// shows a note that was never added.
void append_file(const fs::path& path, const std::string& text) {
  // Append mode leaves the bytes already there in place and changes the same file, without a new
  // inode.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// quorvel.bin -> l2 -> l3 -> ... -> l<links> -> target.bin: `links` links,
// all in the last part of the path.
void make_link_chain(const fs::path& dir, int links) {
  // With 3 links: quorvel.bin leads to l2, l2 to l3 and l3 to target.bin. With 1, quorvel.bin
  // leads straight to target.bin.
  for (int i = 1; i <= links; ++i) {
    // The first link has the default image name, so that the rows need no -o.
    const std::string name = i == 1 ? "quorvel.bin" : "l" + std::to_string(i);
    fs::create_symlink(i == links ? "target.bin" : "l" + std::to_string(i + 1), dir / name);
  }
}

// An operand of `size` bytes that is no data file: the image's first bytes,
// or the image and more.
std::string image_of_size(std::size_t size) {
  // Starts from good_image so that nothing but the length speaks against the operand. resize cuts
  // the end off or fills with the byte the image ends in: 2047 loses the last byte, 3000 gains 952
  // bytes, and 0 leaves an empty file.
  std::string bytes = good_image;
  bytes.resize(size, '\xFE');
  return bytes;
}

// bitloom-cmp takes an image of exactly 2048 bytes, whichever operand it
// is, and alone; a byte more or less is refused before anything is read
// from it.
void add_operand_size_rows(std::vector<Row>* rows) {
  // The operand's place on the command line, with the words that name it in the row. The message
  // is the same in each place, as it names the file and not the argument.
  struct Place {
    const char* where;
    std::vector<std::string> args;
  };
  // In each pair the other operand is a good image, so the error can come from odd.bin alone.
  const Place places[] = {
      {"as FILE1", {"odd.bin", "rom.bin"}}, {"as FILE2", {"rom.bin", "odd.bin"}}, {"alone", {"odd.bin"}}};
  // One byte under and over the limit, no bytes at all, and a size further off: with three places
  // that makes 12 rows.
  for (const std::size_t size : {std::size_t{0}, std::size_t{2047}, std::size_t{2049}, std::size_t{3000}}) {
    for (const Place& place : places) {
      // The size goes into the row's name as well, because two rows with the same test name would
      // stop the test program at its start.
      rows->push_back(
          {.what = "bitloom-cmp refuses a " + std::to_string(size) + "-byte operand " + place.where,
           .setup =
               [size](const fs::path& dir) {
                 // rom.bin is written for the "alone" rows too, where nothing reads it, so that
                 // one set-up serves all places.
                 write_file(dir / "rom.bin", good_image);
                 write_file(dir / "odd.bin", image_of_size(size));
               },
           .args = place.args,
           .status = 2,
           .err = "bitloom-cmp: odd.bin: error: holds " + std::to_string(size) +
                  " bytes; a ROM image holds exactly 2048",
           .binary = BITLOOM_CMP_BINARY});
    }
  }
}

// A read-back saved as records is at most 1 MiB: one longer is refused by
// its size, or through a pipe once the reading passes 1 MiB, before any of
// its records is decoded (these write nothing and lack their end record,
// which a decoding reader would name). A data file may be longer, both ways.
void add_record_size_rows(std::vector<Row>* rows) {
  // 87,382 lines of 12 bytes: 1,048,584 bytes, 8 more than 1 MiB. Made only
  // when a row's set-up runs, as every test process lists the catalogue.
  const auto files = [](const fs::path& dir) {
    // One line is a colon, ten digits and a line break, 12 bytes. The loop stops at the first
    // length over 1,048,576, which is 87,382 lines; 87,381 lines would give 1,048,572, still
    // within the limit.
    std::string empty_records;
    while (empty_records.size() <= (std::size_t{1} << 20)) empty_records += ":0000000000\n";
    // Ends without the record that closes an Intel HEX file. If the program decoded it after all,
    // the error would be about that record and not about the size, and the row would fail.
    write_file(dir / "long.hex", empty_records);
    // Longer than 1 MiB through a single remark line, while its [Main] line stands at the very
    // start, so it is known for a data file although it is over the limit for records.
    write_file(dir / "big.ini", "[Main]\npack = bank0\n# " + std::string(std::size_t{1} << 20, 'x') + "\n");
  };
  // A file on disk has a size to ask for, so the message can give the exact number.
  rows->push_back({.what = "bitloom-cmp refuses records over 1 MiB by their size",
                   .setup = files,
                   .args = {"long.hex"},
                   .status = 2,
                   .err =
                       "bitloom-cmp: long.hex: error: holds 1048584 bytes of records; a read-back saved as "
                       "records holds at most 1048576\n",
                   .binary = BITLOOM_CMP_BINARY});
  // Through a pipe there is no size to ask for, so the message says "more than" and names the
  // limit instead. In the script, $0 is the word after it: the path of bitloom-cmp.
  rows->push_back({.what = "bitloom-cmp refuses records over 1 MiB through a pipe",
                   .setup = files,
                   .args = {"-c", "cat long.hex | \"$0\" -", BITLOOM_CMP_BINARY},
                   .status = 2,
                   .err =
                       "bitloom-cmp: <stdin>: error: holds more than 1048576 bytes of records; a read-back "
                       "saved as records holds at most 1048576\n",
                   .binary = "/bin/bash"});
  // The same data file by name and through a pipe. Both must give the same report, as the limit of
  // 1 MiB is for records and not for data files.
  for (const auto& [what, args] : {std::pair<const char*, std::vector<std::string> >{
                                       "bitloom-cmp packs a data file over 1 MiB", {"big.ini"}},
                                   {"bitloom-cmp packs a data file over 1 MiB through a pipe",
                                    {"-c", "cat big.ini | \"$0\" -", BITLOOM_CMP_BINARY}}}) {
    // The number of words tells the two rows apart: one operand means bitloom-cmp is started
    // directly, three mean that bash runs a script.
    rows->push_back({.what = what,
                     .setup = files,
                     .args = args,
                     .status = 0,
                     .out = "bank0, 256 bytes per digit (from the LPC data file)\n",
                     .binary = args.size() == 1 ? BITLOOM_CMP_BINARY : "/bin/bash"});
  }
}

// Rows for every kind of signal that ends the program: each one, arriving
// at a point where the run has made a file, must remove it, and each one,
// arriving during an in-place write, must wait for the write to end.
void add_signal_rows(std::vector<Row>* rows) {
  // The name goes into the row's words and must be unique; the number is used for strace and for
  // the expected status.
  struct Kind {
    std::string name;
    int number;
  };
  // Every signal the program catches, but SIGTERM, SIGINT, SIGHUP and
  // SIGPIPE, which rows of their own send at other points.
  std::vector<Kind> kinds = {
      {"SIGQUIT", SIGQUIT}, {"SIGALRM", SIGALRM}, {"SIGUSR1", SIGUSR1},     {"SIGXCPU", SIGXCPU},
      {"SIGABRT", SIGABRT}, {"SIGUSR2", SIGUSR2}, {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},
#ifdef __linux__
      {"SIGIO", SIGIO},     {"SIGPWR", SIGPWR},   {"SIGSTKFLT", SIGSTKFLT},
#endif
  };
#ifdef SIGRTMIN
  // A loop and not a table, as glibc works SIGRTMIN and SIGRTMAX out when the program runs and
  // keeps some of the numbers for itself.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    // Named by distance from the first, since these signals have no names of their own:
    // SIGRTMIN+0, SIGRTMIN+1 and so on.
    kinds.push_back({"SIGRTMIN+" + std::to_string(sig - SIGRTMIN), sig});
  }
#endif
  // Two rows for each signal, one for each way of writing: through a temporary file, where the run
  // must undo, and in place, where it must finish.
  for (const Kind& kind : kinds) {
    // strace takes the signal's number, which real-time signals need.
    const std::string number = std::to_string(kind.number);
    // No image file before: neither the temporary file nor the empty image
    // file the start-up check made may stay.
    rows->push_back({.what = kind.name + " before the rename: nothing left behind",
                     .setup = [](const fs::path& dir) { with_data(dir, good_data); },
                     .status = 128 + kind.number,
                     .after = After::absent,
                     .traced = "fsync",
                     .inject = "fsync:signal=" + number + ":when=1"});
    // Here the program has begun to overwrite the only copy of the old bytes. Ending at once would
    // leave a mix, so the signal has to take effect after the write: the status tells that it
    // arrived, and the image that the write was completed.
    rows->push_back(
        {.what = kind.name + " during an in-place write",
         .setup =
             [](const fs::path& dir) {
               // Good data, so that the run gets as far as writing.
               with_data(dir, good_data);
               // 3000 bytes, longer than an image: the finished write also has to cut the file to
               // 2048 bytes, not just overwrite its beginning.
               write_file(dir / "quorvel.bin", "\xFF" + std::string(2999, '\x5A'));
               // The second name is what makes the program write in place, since a rename would
               // separate the two names.
               fs::create_hard_link(dir / "quorvel.bin", dir / "other.bin");
             },
         .status = 128 + kind.number,
         .after = After::new_image,
         .traced = "pwrite64",
         .inject = "pwrite64:signal=" + number + ":when=1",
         .inode = Inode::kept,
         .check = [](const fs::path& dir) { EXPECT_EQ(read_file(dir / "other.bin"), good_image); }});
  }
  // The item 0x1G is no number, so the run has a message for stderr, and writing that to a pipe
  // without a reader raises SIGPIPE. The start-up check has made quorvel.bin by then, and it must
  // be gone after the run.
  rows->push_back(
      {.what = "SIGPIPE from a broken stderr: the image file the check made goes again",
       .setup = [](const fs::path& dir) { with_data(dir, "[Main]\npack = bank1\n[Bank1]\nDigit1 = 0x1G\n"); },
       .status = 128 + SIGPIPE,
       .after = After::absent,
       .stderr_broken = true});
}

// Bank0 DigitN = 0, v for v = 94, 163, 100, 247, 66, 56, 126, 0: bitloom's
// own image, whose bytes 9 to 16 spell "\n[Main]\n".
const std::string main_data =
    "[Main]\npack = bank0\n[Bank0]\nDigit1 = 0, 94\nDigit2 = 0, 163\nDigit3 = 0, 100\nDigit4 = 0, 247\n"
    "Digit5 = 0, 66\nDigit6 = 0, 56\nDigit7 = 0, 126\nDigit8 = 0, 0\n";
// Item 1 of the digits fills offsets 9 to 16, one offset for each of its bits and one data line
// for each digit. Digit1's 94 is binary 01011110, with bits 1, 2, 3, 4 and 6 set: these fall on [,
// M, a, i and ], the characters whose codes are odd. In all 1 + 8 + 8 + 2031 = 2048 bytes.
const std::string image_spelling_main =
    "\xFF" + std::string(8, '\0') + "\n[Main]\n" + std::string(2031, '\0');

// A file of the data-file limit and one byte more, sparse, that begins
// with a [Main] line.
void write_too_large(const fs::path& path) {
  // The [Main] line comes first, so the file's size must be what decides: by its beginning alone
  // it would pass for a data file.
  write_file(path, "[Main]\npack = bank0\n");
  // 268,435,456 + 1 bytes, the 268435457 that the messages name. Growing a file by resizing fills
  // it with zeros, which most file systems don't store.
  fs::resize_file(path, (std::uintmax_t{256} << 20) + 1);
}

// One test tells an LPC data file, for -o, bitloom-cmp and bitloom-unpack:
// a header the reader takes for Main, in any case and spacing; never an
// image, nor a file over the data-file limit.
void add_data_file_rows(std::vector<Row>* rows) {
  // Spellings of one header. The text is the second part of each pair; the first is the row's
  // name. The loop below turns each into a row for -o, and the first one is used again for
  // bitloom-cmp.
  const std::pair<const char*, std::string> data_files[] = {
      {"-o names a data file with a remark after [Main]",
       "[Main] ; chip of the clock\npack = bank0\n[Bank0]\nDigit1 = (1, 2, 3)\n"},
      {"-o names a data file with a hash remark right after [Main]", "[Main]# x\npack = bank0\n"},
      {"-o names a data file with a UTF-8 byte-order mark", "\xEF\xBB\xBF[Main]\npack = bank0\n"},
      {"-o names a data file with [main]", "[main]\npack = bank0\n"},
      {"-o names a data file with [ Main ]", "[ Main ]\npack = bank0\n"},
  };
  // The rows differ in the header alone, so they share the refusal and the file name.
  for (const auto& [what, data_text] : data_files) {
    // The refusal comes before the run, with status 2, and the data file must keep its bytes.
    rows->push_back({.what = what,
                     .setup =
                         [text = data_text](const fs::path& dir) {
                           // bitloom.ini is good, so the one thing wrong in the run is the file
                           // that -o names.
                           with_data(dir, good_data);
                           // `text` is a copy held by the lambda: data_files is gone by the time
                           // the set-up runs.
                           write_file(dir / "clock.ini", text);
                         },
                     .args = {"-o", "clock.ini"},
                     .status = 2,
                     .err = clock_refusal,
                     .after = After::old_kept,
                     .image = "clock.ini"});
  }
  // The same text as in the first -o row. What the refusal takes for a data file, bitloom-cmp must
  // be able to read as one, remark and all.
  rows->push_back(
      {.what = "bitloom-cmp packs a data file with a remark after [Main]",
       .setup = [text = data_files[0].second](const fs::path& dir) { write_file(dir / "clock.ini", text); },
       .args = {"clock.ini"},
       .status = 0,
       .out = "clock.ini: bank0, 256 bytes per digit (from the LPC data file)\n",
       .binary = BITLOOM_CMP_BINARY});
  // 9 bytes of header line and 13 of the pack line make the 22 that the message names.
  rows->push_back(
      {.what = "bitloom-unpack names a data file with [ Main ] for what it is",
       .setup = [](const fs::path& dir) { write_file(dir / "clock.ini", "[ Main ]\npack = bank0\n"); },
       .args = {"-i", "clock.ini", "-o", "back.ini"},
       .status = 1,
       .err = "bitloom-unpack: error: 'clock.ini' holds 22 bytes; a ROM image holds exactly 2048; "
              "this is an LPC data file, which bitloom packs into one\n",
       .binary = BITLOOM_UNPACK_BINARY,
       .absent = {"back.ini"}});
  // 2500 and 1 bytes for the remark line, 7 for [Main] and 13 for the pack line give 2521. The
  // header lies beyond offset 2048, so a test that looked only at an image's length would miss it.
  rows->push_back({.what = "bitloom-unpack finds [Main] past an image's length in a data file",
                   .setup =
                       [](const fs::path& dir) {
                         // A single remark line before the header, so that nothing but remarks
                         // comes ahead of [Main].
                         write_file(dir / "clock.ini", std::string(2500, '#') + "\n[Main]\npack = bank0\n");
                       },
                   .args = {"-i", "clock.ini", "-o", "back.ini"},
                   .status = 1,
                   .err = "bitloom-unpack: error: 'clock.ini' holds 2521 bytes; a ROM image holds "
                          "exactly 2048; this is an LPC data file, which bitloom packs into one\n",
                   .binary = BITLOOM_UNPACK_BINARY,
                   .absent = {"back.ini"}});
  // A read-back saved as Intel HEX: two records, an erased byte at 0 and
  // the end (0x01 + 0xFF = 0x100: checksum 0x00). Read as bitloom-cmp
  // reads it: a blank chip, unpacked.
  rows->push_back(
      {.what = "bitloom-unpack reads an Intel HEX read-back as bitloom-cmp does",
       .setup = [](const fs::path& dir) { write_file(dir / "dump.hex", ":01000000FF00\n:00000001FF\n"); },
       .args = {"-i", "dump.hex", "-o", "back.ini"},
       .status = 0,
       .err = "bitloom-unpack: dump.hex: no record writes 2047 of its 2048 bytes, the first at 0x0001; they "
              "read as 0xFF, as an erased chip's\n",
       .binary = BITLOOM_UNPACK_BINARY});

  // The other way: files that are no data file, whatever they spell.
  rows->push_back({.what = "a data file with [Main] only deeper than a key, inside its value, is still text",
                   .setup =
                       [](const fs::path& dir) {
                         // Good data again, so that the run would replace quorvel.bin if the check
                         // let it.
                         with_data(dir, good_data);
                         // The third line is indented deeper than its key, so to the reader it
                         // goes on with Digit1's value and opens no section. The file is refused
                         // all the same, as text, with the other of the two messages.
                         write_file(dir / "quorvel.bin", "[Bank0]\nDigit1 = (1,\n  [Main]\n  2)\n");
                       },
                   .status = 2,
                   .err =
                       "bitloom: error: argument -o/--output: 'quorvel.bin' holds text, and an image never "
                       "does; refusing to overwrite it (remove it first to replace it)\n",
                   .after = After::old_kept});
  // The old file and the new image are equal, so this row stands or falls with the status: a check
  // that looked for a [Main] line before anything else would refuse with 2.
  rows->push_back({.what = "bitloom's own image whose bytes spell [Main] is replaced by the same run again",
                   .setup =
                       [](const fs::path& dir) {
                         // The run makes the very image that already lies there.
                         with_data(dir, main_data);
                         // Written by the set-up rather than by a first run of bitloom, so that a
                         // fault in packing would show as a difference and not be repeated on both
                         // sides.
                         write_file(dir / "quorvel.bin", image_spelling_main);
                       },
                   .status = 0,
                   .after = After::new_image,
                   .expected = image_spelling_main});
  // The same bytes, now for the program that compares. One bank is assumed because offset 1024
  // holds 0x00, where a second bank would begin with 0xFF.
  rows->push_back({.what = "bitloom-cmp takes an image whose bytes spell [Main] for an image",
                   .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", image_spelling_main); },
                   .args = {"rom.bin"},
                   .status = 0,
                   .out =
                       "rom.bin: bank0, 256 bytes per digit\none bank assumed: offset 1024 holds 0x00, not "
                       "0xFF (choose with -p)\n",
                   .binary = BITLOOM_CMP_BINARY});
  // The image lies where the data file should. The message must say what the file is, not complain
  // about the bytes that come before its [Main] line.
  rows->push_back({.what = "bitloom refuses an image whose bytes spell [Main] as an image",
                   .setup = [](const fs::path& dir) { write_file(dir / "bitloom.ini", image_spelling_main); },
                   .status = 1,
                   .out = "Reading: bitloom.ini\nError: wrong config format\n",
                   .err =
                       "bitloom.ini:1:1: error: the file is a ROM image (2048 bytes, the first 0xFF), not an "
                       "LPC data file; bitloom-unpack turns an image back into one\n"});
  // Taken for an image file to replace, because no data file may be that long. What it held is
  // gone after the run: 2048 bytes are left.
  rows->push_back({.what = "an image file over the data-file limit, beginning with [Main], is replaced",
                   .setup =
                       [](const fs::path& dir) {
                         // The data for the run comes from a file of its own.
                         with_data(dir, good_data);
                         // The check on -o must not read the whole file to judge it; its size is
                         // enough.
                         write_too_large(dir / "quorvel.bin");
                       },
                   .status = 0,
                   .after = After::new_image});
  // bitloom-cmp must judge it by size too, and say what an image holds rather than that the data
  // file is too large.
  rows->push_back(
      {.what = "bitloom-cmp refuses an operand over the data-file limit for what an image holds",
       .setup = [](const fs::path& dir) { write_too_large(dir / "big.bin"); },
       .args = {"big.bin"},
       .status = 2,
       .err = "bitloom-cmp: big.bin: error: holds 268435457 bytes; a ROM image holds exactly 2048\n",
       .binary = BITLOOM_CMP_BINARY});
  // The message lacks the words about an LPC data file that the two rows before it end with. The
  // fragment ends in a line break, which is what makes the row notice them if they came.
  rows->push_back({.what = "bitloom-unpack doesn't call a file over the data-file limit a data file",
                   .setup = [](const fs::path& dir) { write_too_large(dir / "big.ini"); },
                   .args = {"-i", "big.ini", "-o", "back.ini"},
                   .status = 1,
                   .err = "bitloom-unpack: error: 'big.ini' holds 268435457 bytes; a ROM image holds "
                          "exactly 2048\n",
                   .binary = BITLOOM_UNPACK_BINARY,
                   .absent = {"back.ini"}});
}

// Setups that many rows share.
const auto data = [](auto text) { return [text](const fs::path& dir) { with_data(dir, text_of(text)); }; };
// An image to unpack, and the file bitloom-unpack is asked to replace.
const auto unpack_over = [](auto old_text) {
  // Returns the set-up itself, so old_text is kept in the lambda and a LazyText is still not built
  // at this point.
  return [old_text](const fs::path& dir) {
    // rom.bin is the image that unpacked_text was made from, so a replaced back.ini must equal
    // that text byte for byte.
    write_file(dir / "rom.bin", good_image);
    // text_of picks the right overload for a string, a literal or a LazyText.
    write_file(dir / "back.ini", text_of(old_text));
  };
};
// For rows where the run is to fail: with an old image in place, old_kept can show that the
// failure changed nothing.
const auto data_and_old = [](auto text) {
  return [text](const fs::path& dir) {
    with_data(dir, text_of(text));
    with_old_image(dir);
  };
};

// Where the image goes.
std::vector<Row> output_rows() {
  // A device can't be replaced by a rename, so the bytes go to it directly and the error comes
  // from the write itself. quorvel.bin, which the row doesn't name, must not appear.
  return {
      {.what = "output on /dev/full",
       .setup = data(good_data),
       .args = {"-o", "/dev/full"},
       .status = 1,
       .out = "Saving to /dev/full\nError: cannot write '/dev/full': No space left on device\n",
       .after = After::untouched},
  };
}

// Paths in messages: one line each, whole, control bytes escaped.
std::vector<Row> path_in_message_rows() {
  // The report lines such as "Reading:" and "Saving to" show a path as it was given, and messages
  // show it escaped. The rows expect both forms, so a change to either is noticed.
  return {
      {.what = "a line break in the image's path stays inside the Error line",
       .setup =
           [](const fs::path& dir) {
             // The data is good, which brings the run as far as the write that fails.
             with_data(dir, good_data);
             // /dev/full accepts an open and fails each write with "No space left on device"; the
             // link gives it a name with a line break in it.
             fs::create_symlink("/dev/full", dir / "full\nx");
           },
       .args = {"-o", "full\nx"},
       .status = 1,
       .out = "Saving to full\nx\nError: cannot write 'full\\x0Ax': No space left on device\n"},
      {.what = "a long UTF-8 path is shown whole and as it is",
       .setup = [](const fs::path& dir) { fs::create_symlink("/dev/full", dir / long_utf8_name); },
       .args = {"-c", long_utf8_name},
       .status = 1,
       .out = "Error: cannot read '" + long_utf8_name +
              "': larger than 256 MiB; no LPC data file is that large\n"},
      {.what = "a tab and DEL in the data file's name, in its diagnostics",
       .setup = [](const fs::path& dir) { write_file(dir / "a\tb\x7F.ini", "[Main]\npack = bank9\n"); },
       .args = {"-c", "a\tb\x7F.ini"},
       .status = 1,
       .out = "Reading: a\tb\x7F.ini\nError: pack value is wrong\n",
       .err = "a\\x09b\\x7F.ini:2:8: error: pack value 'bank9' names no bank"},
      {.what = "bitloom-unpack names an image with a line break on one line",
       .setup = [](const fs::path& dir) { fs::create_symlink("/dev/full", dir / "full\nx"); },
       .args = {"-i", "full\nx", "-o", "back.ini"},
       .status = 1,
       .err = "bitloom-unpack: error: 'full\\x0Ax' holds more than 1048576 bytes; a ROM image holds exactly "
              "2048\n",
       .binary = BITLOOM_UNPACK_BINARY,
       .absent = {"back.ini"}},
      {.what = "bitloom-cmp names an operand with a line break on one line",
       .setup = [](const fs::path& dir) { fs::create_symlink("/dev/full", dir / "full\nx"); },
       .args = {"full\nx"},
       .status = 2,
       .err = "bitloom-cmp: full\\x0Ax: error: ",
       .binary = BITLOOM_CMP_BINARY},
      {.what = "bitloom-cmp's summary names an image as every other line does",
       .setup = [](const fs::path& dir) { write_file(dir / "chip\n\x1B.bin", std::string(2048, '\xFF')); },
       .args = {"chip\n\x1B.bin"},
       .status = 0,
       .out = "chip\\x0A\\x1B.bin: blank: every byte is 0xFF",
       .binary = BITLOOM_CMP_BINARY},
      // Two banks, Bank0 Digit1 = (0x01, 0x80), read with D3 stuck at 0:
      // both lead bytes read 0xF7.
      {.what = "bitloom-unpack takes two lead bytes one bit off alike for two banks and a stuck line",
       .setup =
           [](const fs::path& dir) {
             // 0xF7 is 0xFF with bit 3 at 0. It stays in the second half, where Bank1 has no data
             // and each byte would read 0xFF on a good line.
             std::string image(2048, '\xF7');
             // The first bank from its second item bit on. A bit of 0 for Digit1 gives 0xFE, which
             // the stuck line turns into 0xF6. Item 0 is 0x01, whose bit 0 lies at offset 1; item
             // 1 is 0x80, whose bit 7 lies at 9 + 7 = 16. These two offsets therefore keep 0xF7.
             for (std::size_t a = 2; a < 1024; ++a) image[a] = a == 16 ? '\xF7' : '\xF6';
             write_file(dir / "d3.bin", image);
           },
       .args = {"-i", "d3.bin", "-o", "back.ini"},
       .status = 0,
       .err = "bitloom-unpack: two banks assumed: offsets 0 and 1024 both hold 0xF7, one bit from 0xFF, as "
              "data line D3 (pin 13) stuck at 0 reads them (choose with -p)\n",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "output is a folder",
       .setup =
           [](const fs::path& dir) {
             // Good data, so that the folder is the only thing to refuse.
             with_data(dir, good_data);
             // The refusal must leave the folder there, which is what `untouched` checks for a
             // path that is no regular file.
             fs::create_directory(dir / "out");
           },
       .args = {"-o", "out"},
       .status = 2,
       .err = "argument -o/--output: can't open 'out': Is a directory",
       .after = After::untouched,
       .image = "out"},
      {.what = "dangling symlink",
       .setup =
           [](const fs::path& dir) {
             // target.bin is not made, so the program has to create it where the link points.
             with_data(dir, good_data);
             // The link must survive: a rename onto quorvel.bin itself would put a file in its
             // place, and link_stays would fail.
             fs::create_symlink("target.bin", dir / "quorvel.bin");
           },
       .status = 0,
       .out = "Saving to quorvel.bin\n",
       .after = After::new_image,
       .image = "target.bin",
       .link_stays = true},
      {.what = "symlink to a file",
       .setup =
           [](const fs::path& dir) {
             // The same as the row before, but with a file at the link's end that has old bytes to
             // replace.
             with_data(dir, good_data);
             write_file(dir / "target.bin", old_image);
             // Attributes and bytes are looked at on target.bin, the file the link leads to.
             fs::create_symlink("target.bin", dir / "quorvel.bin");
           },
       .status = 0,
       .after = After::new_image,
       .image = "target.bin",
       .link_stays = true},
      {.what = "symlink loop",
       .setup =
           [](const fs::path& dir) {
             // Two links that name each other, so following them never arrives at a file.
             with_data(dir, good_data);
             fs::create_symlink("b.bin", dir / "quorvel.bin");
             // Both links must still be there afterwards; the test looks at quorvel.bin for that.
             fs::create_symlink("quorvel.bin", dir / "b.bin");
           },
       .status = 2,
       .err = "can't open 'quorvel.bin': Too many levels of symbolic links",
       .after = After::untouched,
       .link_stays = true},
      {.what = "a chain of exactly 40 links is followed",
       .setup =
           [](const fs::path& dir) {
             // 40 is the number at which Linux itself stops following links. The program's own
             // walk over the path must stop at the same number, or it would refuse what the system
             // opens.
             with_data(dir, good_data);
             write_file(dir / "target.bin", old_image);
             // One link is quorvel.bin itself and 39 more lead on from it.
             make_link_chain(dir, 40);
           },
       .status = 0,
       .after = After::new_image,
       .image = "target.bin",
       .link_stays = true},
      {.what = "a chain of 41 links is one too many",
       .setup =
           [](const fs::path& dir) {
             // One link more than in the row before, with the same files otherwise, so the two
             // rows together fix the limit from both sides.
             with_data(dir, good_data);
             write_file(dir / "target.bin", old_image);
             make_link_chain(dir, 41);
           },
       .status = 2,
       .err = "argument -o/--output: can't open 'quorvel.bin': Too many levels of symbolic links\n",
       .after = After::old_kept,
       .image = "target.bin",
       .link_stays = true},
      {.what = "file-size limit hit mid-write",
       .setup = data_and_old(good_data),
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': File too large\n",
       .after = After::old_kept,
       .file_size_limit = 1024},
      {.what = "read-only image file",
       .setup =
           [](const fs::path& dir) {
             // The folder is left open to all: the user could replace the file by a rename, and
             // the row expects that the file's own mode is respected nevertheless.
             old_image_open_to_all(dir);
             // Mode 0444, set after open_to_all, which would have opened the file again.
             fs::permissions(dir / "quorvel.bin",
                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
           },
       .status = 2,
       .err = "can't open 'quorvel.bin': Permission denied",
       .after = After::old_kept,
       .unprivileged = true},
      {.what = "read-only folder, writable image file",
       .setup = old_image_in_read_only_folder,
       .status = 0,
       .after = After::new_image,
       .unprivileged = true},
      {.what = "read-only folder, a longer image file written in place",
       .setup =
           [](const fs::path& dir) {
             // The set-up is written out instead of using old_image_in_read_only_folder because
             // the old file must be longer than an image.
             with_data(dir, good_data);
             // 5000 bytes. After the image's 2048 are written the remaining 2952 have to be cut
             // off, which a rename would have made unnecessary.
             write_file(dir / "quorvel.bin", "\xFF" + std::string(4999, '\x5A'));
             open_to_all(dir);
             // With the folder closed no temporary file can be made in it.
             fs::permissions(dir, read_only_folder);
           },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true},
      {.what = "read-only folder, no image file",
       .setup =
           [](const fs::path& dir) {
             // There is neither an image to write into nor a way to make one, so the run is
             // refused at the start.
             with_data(dir, good_data);
             open_to_all(dir);
             fs::permissions(dir, read_only_folder);
           },
       .status = 2,
       .err = "can't open 'quorvel.bin': Permission denied",
       .after = After::absent,
       .unprivileged = true},

  };
}

// What is read.
std::vector<Row> what_is_read_rows() {
  // The data file's own states come first, then text that is hard to read, then reads that fail.
  // In most rows an old image lies ready to show that a failed read changes nothing; in the two
  // bitloom-cmp rows both operands are good and just the read fails.
  return {
      {.what = "LPC data file is a folder",
       .setup =
           [](const fs::path& dir) {
             // Opening a folder for reading succeeds on POSIX systems and only the read fails, so
             // the program has to look at what it opened to refuse it as an argument.
             fs::create_directory(dir / "data");
             with_old_image(dir);
           },
       .args = {"-c", "data"},
       .status = 2,
       .err = "argument -c/--config: can't open 'data': Is a directory",
       .after = After::old_kept},
      {.what = "LPC data file unreadable",
       .setup =
           [](const fs::path& dir) {
             // The file is opened to all first and then closed to everyone, its owner included.
             old_image_open_to_all(dir);
             fs::permissions(dir / "bitloom.ini", fs::perms::none);
           },
       .status = 2,
       .err = "can't open 'bitloom.ini': Permission denied",
       .after = After::old_kept,
       .unprivileged = true},
      {.what = "LPC data file empty",
       .setup = data_and_old(""),
       .status = 1,
       .out = "Reading: bitloom.ini\nError: pack option is not defined\n",
       .after = After::old_kept},
      {.what = "binary garbage with NUL bytes",
       .setup = data_and_old(std::string("\x7f"
                                         "ELF\x02\x01\x01\0\0\0\0\n\0\xff[Main]\n",
                                         19)),
       .status = 1,
       .out = "Error: wrong config format\n",
       .err = "bitloom.ini:1:1: error: '\\x7FELF\\x02\\x01\\x01\\x00\\x00\\x00\\x00' stands before any "
              "section header",
       .after = After::old_kept},
      {.what = "a 10 MB line with a fault at its end",
       .setup =
           [](const fs::path& dir) {
             std::string items;
             for (int i = 0; i < 2'500'000; ++i) items += "0x0,";
             // The last item is 0x with no digit after it.
             with_data(dir, "[Main]\npack = bank1\n[Bank1]\nDigit1 = " + items + "0x\n");
             with_old_image(dir);
           },
       .status = 1,
       .out = "Error: [Bank1] Digit1 (line 4): '0x' is not a number\n",
       .after = After::old_kept},
      {.what = "a 10 MB line of items",
       .setup =
           [](const fs::path& dir) {
             // The same length as in the row before, without the fault.
             std::string items;
             for (int i = 0; i < 2'500'000; ++i) items += "0x0,";
             // 0x01 goes first, so there are 2,500,001 items. The first 256 fit, which are 0x01
             // and 255 zeros. As Digit1 in good_data is filled up with zeros in the same way, the
             // image must be the same.
             with_data(dir, "[Main]\npack = bank1\n[Bank1]\nDigit1 = 0x01," + items + "\n");
           },
       .status = 0,
       .out = "   Bank1, Digit0 - 2500001 bytes\n",
       .err = "bitloom.ini:4:1: warning: [Bank1] Digit1 has 2500001 bytes; only the first 256 fit",
       .after = After::new_image},
      {.what = "invalid UTF-8",
       .setup = data_and_old("[Main]\npack = bank1 \xff\xfe\n[Bank1]\nDigit1 = (1, \xc3\xa9)\n"),
       .status = 1,
       .out = "Error: [Bank1] Digit1 (line 4): '\\xC3\\xA9' is not a number\n",
       .after = After::old_kept},
      {.what = "a read error part-way through the LPC data file",
       .setup = [](const fs::path& dir) { with_old_image(dir); },
       .args = {"-c", "/proc/self/mem"},
       .status = 1,
       .out = "Reading: /proc/self/mem\nError: cannot read '/proc/self/mem': Input/output error\n",
       .after = After::old_kept},
      {.what = "an endless LPC data file",
       .setup = [](const fs::path& dir) { with_old_image(dir); },
       .args = {"-c", "/dev/full"},
       .status = 1,
       .out = "Error: cannot read '/dev/full': larger than 256 MiB; no LPC data file is that large\n",
       .after = After::old_kept},
      // The first read succeeds; the next fails, and is no end of the data.
      {.what = "a read error after the first read of the LPC data file",
       .setup = data_and_old(good_data),
       .status = 1,
       .out = "Reading: bitloom.ini\nError: cannot read 'bitloom.ini': Input/output error\n",
       .after = After::old_kept,
       .traced = "read",
       .inject = "read:error=EIO:when=2",
       .traced_path = "bitloom.ini"},
      {.what = "a read error after the first read of the LPC data file from a FIFO",
       .setup =
           [](const fs::path& dir) {
             // No data file is made: -c names the FIFO.
             with_old_image(dir);
             // Readable and writable for its owner, who runs both the program and the writer.
             ASSERT_EQ(::mkfifo((dir / "data.fifo").c_str(), 0600), 0);
             // Nothing has to happen between opening and writing, so `before` is empty. All the
             // data arrives in the first read; the second, which would find the end, is the one
             // made to fail.
             feed_after(dir / "data.fifo", good_data, [] {});
           },
       .args = {"-c", "data.fifo"},
       .status = 1,
       .out = "Error: cannot read 'data.fifo': Input/output error\n",
       .after = After::old_kept,
       .traced = "read",
       .inject = "read:error=EIO:when=2",
       .traced_path = "data.fifo"},
      {.what = "a read error after the first read of an image operand",
       .setup =
           [](const fs::path& dir) {
             // Both files hold the same image, so a run that took the failed read for the end of
             // the data would report them equal.
             write_file(dir / "rom.bin", good_image);
             write_file(dir / "back.bin", good_image);
           },
       .args = {"rom.bin", "back.bin"},
       .status = 2,
       .err = "bitloom-cmp: back.bin: error: Input/output error\n",
       .binary = BITLOOM_CMP_BINARY,
       .traced = "read",
       .inject = "read:error=EIO:when=2",
       .traced_path = "back.bin"},
      {.what = "a read error after the first read of an image operand from a FIFO",
       .setup =
           [](const fs::path& dir) {
             // The good operand is a regular file and the FIFO comes first on the command line.
             write_file(dir / "rom.bin", good_image);
             ASSERT_EQ(::mkfifo((dir / "back.fifo").c_str(), 0600), 0);
             // The image's 2048 bytes are enough for a comparison after the first read, but the
             // program has to read on to know that nothing follows, and that read fails.
             feed_after(dir / "back.fifo", good_image, [] {});
           },
       .args = {"back.fifo", "rom.bin"},
       .status = 2,
       .err = "bitloom-cmp: back.fifo: error: Input/output error\n",
       .binary = BITLOOM_CMP_BINARY,
       .traced = "read",
       .inject = "read:error=EIO:when=2",
       .traced_path = "back.fifo"},

  };
}

// Substitution.
std::vector<Row> substitution_rows() {
  // Two concerns share this group: values that grow far beyond the file's own size, and names so
  // long that a message must not repeat them. The chains, which are deep but don't grow, are the
  // counterpart and must pack.
  return {
      {.what = "substitution bomb",
       .setup = data_and_old(bomb()),
       .status = 1,
       .out = "Error: [Bank1] Digit1 (line 35): substitution reads keys' values again more than 256 KiB; the "
              "references repeat too often\n",
       .after = After::old_kept},
      // 584 bytes whose eight digits would take 2^21 items each, counted one
      // by one: seconds of CPU. Refused before any is counted.
      {.what = "keys doubling \"1,\" 21 times, taken by eight digits",
       .setup = data_and_old(doubling(21)),
       .status = 1,
       .out = "Error: [Bank1] Digit1 (line 26): substitution reads keys' values again more than 256 KiB; the "
              "references repeat too often\n",
       .err =
           "bitloom.ini:26:1: error: substitution reads keys' values again more than 256 KiB; the references "
           "repeat too often (a key named again counts with every key below it)\n",
       .after = After::old_kept},
      {.what = "3,000 references to a key of 3,000 references",
       .setup = data_and_old(fan_out(3000)),
       .status = 1,
       .out = "Error: [Bank1] Digit1 (line 7): substitution reads keys' values again more than 256 KiB; the "
              "references repeat too often\n",
       .after = After::old_kept},
      // Names and values are cut in messages, with their size: one name of
      // 5 MB made 5 MB of stderr and stdout.
      {.what = "a 5 MB name in %(...)s",
       .setup = data_and_old(LazyText{[] {
         // The reference names a key that doesn't exist, so its name has to go into the message:
         // the first 60 characters and the size.
         return "[Main]\npack = bank1\n[Bank1]\nDigit1 = %(" + std::string(5'000'000, 'k') + ")s\n";
       }}),
       .status = 1,
       .out = "Error: [Bank1] Digit1 (line 4): %(" + std::string(60, 'k') +
              "...)s (5000000 bytes long) names no key in [Bank1] or [DEFAULT]\n",
       .err =
           "bitloom.ini:4:10: error: %(" + std::string(60, 'k') +
           "...)s (5000000 bytes long) names no key in [Bank1] or [DEFAULT]; add the key there, or mend the "
           "name\n",
       .after = After::old_kept},
      {.what = "bitloom-cmp on a 5 MB name in %(...)s",
       .setup = data(LazyText{[] {
         // The same text for bitloom-cmp, which words the error itself and must cut the name as
         // bitloom does.
         return "[Main]\npack = bank1\n[Bank1]\nDigit1 = %(" + std::string(5'000'000, 'k') + ")s\n";
       }}),
       .args = {"bitloom.ini"},
       .status = 2,
       .err =
           "bitloom-cmp: bitloom.ini: error: the LPC data file can't be packed: [Bank1] Digit1 (line 4): %(" +
           std::string(60, 'k') + "...)s (5000000 bytes long) names no key in [Bank1] or [DEFAULT]\n",
       .binary = BITLOOM_CMP_BINARY},
      {.what = "a 5 MB key name given twice",
       .setup = data_and_old(LazyText{[] {
         // The two names differ in case alone and count as the same key. The message names the
         // second one, which is why it is expected in capitals.
         return "[Main]\npack = bank1\n[Bank1]\n" + std::string(5'000'000, 'k') + " = 1\n" +
                std::string(5'000'000, 'K') + " = 2\n";
       }}),
       .status = 1,
       .err = "error: [Bank1] " + std::string(60, 'K') + "... (5000000 bytes long) is given a second time",
       .after = After::old_kept},
      {.what = "a 5 MB pack value",
       .setup = data_and_old(LazyText{[] { return "[Main]\npack = " + std::string(5'000'000, 'p') + "\n"; }}),
       .status = 1,
       .err = "error: pack value '" + std::string(60, 'p') + "...' (5000000 bytes long) names no bank",
       .after = After::old_kept},
      {.what = "10,000-deep reference chain",
       .setup = data(chain(10000)),
       .status = 0,
       .after = After::new_image},
      {.what = "1,000,000-deep reference chain",
       .setup = data(chain(1'000'000)),
       .status = 0,
       .after = After::new_image,
       .slow = true},
      {.what = "out of memory",
       .setup = data_and_old(many_keys()),
       .status = 1,
       .out =
           "Reading: bitloom.ini\nError: out of memory; the LPC data file needs more than the system gives\n",
       .after = After::old_kept,
       .address_space_limit = rlim_t{64} << 20},
      {.what = "self-reference loop",
       .setup = data_and_old("[Main]\npack = bank1\n[Bank1]\nDigit1 = (%(digit1)s)\n"),
       .status = 1,
       .out = "Error: [Bank1] Digit1 (line 4): %(digit1)s leads back to itself\n",
       .after = After::old_kept},
  };
}

// Repeats, also in sections that no run reads.
std::vector<Row> repeat_rows() {
  // Repeated names are refused, even where their values would never be used. The rows after that
  // make sure that lines end at CRLF and at a lone CR too: if they didn't, a remark would swallow
  // the key behind it.
  return {
      {.what = "a section given twice that no run reads",
       .setup = data_and_old("[Main]\npack = bank1\n[Notes]\na = 1\n[Bank1]\n[Notes]\n"),
       .status = 1,
       .out = "Reading: bitloom.ini\nError: section [Notes] given twice (lines 3 and 6)\n",
       .after = After::old_kept},
      {.what = "a key given twice in a section that no run reads",
       .setup = data_and_old("[Main]\npack = bank1\n[Notes]\na = 1\nA = 2\n[Bank1]\nDigit1 = (1,)\n"),
       .status = 1,
       .out = "Reading: bitloom.ini\nError: [Notes] A given twice (lines 4 and 5)\n",
       .after = After::old_kept},
      {.what = "the same key in two sections that no run reads",
       .setup = data("[Main]\npack = bank1\n[Notes]\na = 1\n[More]\na = 2\n[Bank1]\nDigit1 = (0x01,)\n"),
       .status = 0,
       .after = After::new_image},
      {.what = "CRLF line ends",
       .setup = data("[Main]\r\npack = bank1\r\n[Bank1]\r\nDigit1 = (\r\n  0x01,)\r\n"),
       .status = 0,
       .after = After::new_image},
      {.what = "old Mac line ends (a lone CR)",
       .setup = data("[Main]\rpack = bank1\r[Bank1]\rDigit1 = (\r  0x01,)\r"),
       .status = 0,
       .after = After::new_image},
      {.what = "a remark ended by a lone CR hides no key",
       .setup = data("[Main]\npack = bank1\n[Bank1]\n# words\rDigit1 = (0x01,)\n"),
       .status = 0,
       .after = After::new_image},

  };
}

// An image that carries less than the file seems to mean.
std::vector<Row> data_left_out_rows() {
  // Status 0 with two warnings: leaving data out is allowed, but must be said. A blank image has
  // 0xFF throughout, the lead byte included, so it can't be mistaken for an image with zeros in
  // its digits.
  return {
      {.what = "digits in the bank pack leaves out: a blank image, with warnings",
       .setup = data("[Main]\npack = bank0\n[Bank1]\nDigit1 = (0x01,)\n"),
       .status = 0,
       .out = "Converting bank0, data length 256 bytes\n",
       .err =
           "bitloom.ini: warning: the selected banks hold no data; the image is blank\n"
           "bitloom.ini:3:1: warning: [Bank1] has digits, but pack selects bank0 only; they are not packed\n",
       .after = After::new_image,
       .expected = std::string(2048, '\xFF')},

  };
}

// Standard streams that are closed or full.
std::vector<Row> closed_stream_rows() {
  // The streams carry the report and the errors, so with one of them gone the other has to say so.
  // Where the data was good the image is expected to be written in full before the run fails over
  // its report.
  return {
      {.what = "stdout closed, a bad data file: nothing lands in the image file",
       .setup = data("garbage\n"),
       .args = {"-o", "img.bin"},
       .status = 1,
       .err = "bitloom: cannot write the report: Bad file descriptor\n",
       .after = After::absent,
       .image = "img.bin",
       .closed = {1}},
      {.what = "stdout closed: the image is written, the report can't be",
       .setup = data(good_data),
       .args = {"-o", "img.bin"},
       .status = 1,
       .err = "bitloom: cannot write the report: Bad file descriptor\n",
       .after = After::new_image,
       .image = "img.bin",
       .closed = {1}},
      {.what = "stderr closed, a bad data file: nothing lands in the image file",
       .setup = data("garbage\n"),
       .args = {"-o", "img.bin"},
       .status = 1,
       .out = "Reading: bitloom.ini\nError: wrong config format\n",
       .after = After::absent,
       .image = "img.bin",
       .closed = {2}},
      {.what = "stdin closed, the LPC data file read from it",
       .args = {"-c", "-", "-o", "img.bin"},
       .status = 1,
       .out = "Reading: -\nError: pack option is not defined\n",
       .after = After::absent,
       .image = "img.bin",
       .closed = {0}},
      {.what = "report on a full disk: the image is written, the run fails",
       .setup = data(good_data),
       .status = 1,
       .err = "bitloom: cannot write the report: No space left on device\n",
       .after = After::new_image,
       .stdout_path = "/dev/full"},
      {.what = "an Error line on a full disk",
       .setup = data_and_old("[Main]\n"),
       .status = 1,
       .err = "bitloom: cannot write the report: No space left on device\n",
       .after = After::old_kept,
       .stdout_path = "/dev/full"},
      {.what = "help on a full disk",
       .args = {"-h"},
       .status = 1,
       .err = "bitloom: cannot write the help screen: No space left on device\n",
       .after = After::absent,
       .stdout_path = "/dev/full"},
      {.what = "help with stdout closed",
       .args = {"-h"},
       .status = 1,
       .err = "bitloom: cannot write the help screen: Bad file descriptor\n",
       .after = After::absent,
       .closed = {1}},
      {.what = "bitloom-unpack's help on a full disk",
       .args = {"-h"},
       .status = 1,
       .err = "bitloom-unpack: cannot write the help screen: No space left on device\n",
       .after = After::absent,
       .binary = BITLOOM_UNPACK_BINARY,
       .stdout_path = "/dev/full"},
      {.what = "bitloom-unpack writing the data file to a closed stdout",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-p", "bank1"},
       .status = 1,
       .err = "bitloom-unpack: error: cannot write to standard output: Bad file descriptor\n",
       .after = After::old_kept,
       .image = "rom.bin",
       .binary = BITLOOM_UNPACK_BINARY,
       .closed = {1}},
      {.what = "bitloom-unpack with stderr closed writes its file",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 0,
       .after = After::new_image,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .expected = unpacked_text,
       .closed = {2}},

  };
}

// `text` in UTF-16, little-endian or big-endian, without a byte-order mark.
std::string utf16_of(const std::u16string& text, bool little_endian) {
  // Works on 16-bit units: a character outside the basic plane is already two units in a
  // u16string, and both are written in turn.
  std::string bytes;
  for (const char16_t unit : text) {
    // The lower eight bits: for U+041C, the first letter of the remark below, this is 0x1C.
    const char low = static_cast<char>(unit & 0xFF);
    // The upper eight bits, 0x04 for the same letter. A char16_t is never negative, so the shift
    // brings in zeros.
    const char high = static_cast<char>(unit >> 8);
    // U+041C becomes 1C 04 in little-endian and 04 1C in big-endian order. The braces make a
    // string of the two bytes, a zero byte included.
    bytes += little_endian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

// A first line in Cyrillic, longer than 64 bytes in UTF-16: "# Chip of the
// talking clock, version two".
const std::u16string cyrillic_remark =
    u"# \u041C\u0438\u043A\u0440\u043E\u0441\u0445\u0435\u043C\u0430 \u0433\u043E\u0432\u043E\u0440"
    u"\u044F\u0449\u0438\u0445 \u0447\u0430\u0441\u043E\u0432, \u0432\u0435\u0440\u0441\u0438\u044F "
    u"\u0434\u0432\u0430\n";

// Given in full with its line break, so the rows notice if something is added to the message or if
// the one for data files is printed in its place.
const std::string text_refusal =
    "bitloom: error: argument -o/--output: 'quorvel.bin' holds text, and an image never does; refusing to "
    "overwrite it (remove it first to replace it)\n";

// -o replaces only what it knows may be replaced: an empty file, an image
// or a chip's dump, or a binary file. Any text is refused, however it is
// spelled or encoded, and so is a file that can't be read to tell.
std::vector<Row> replaceable_output_rows() {
  // Makes a row for a text that -o must leave alone. The run's own data is good, so the image
  // file's content is what decides.
  const auto refused = [](const char* what, std::string old) {
    return Row{.what = what,
               .setup =
                   [old = std::move(old)](const fs::path& dir) {
                     // Set up with the data in bitloom.ini and the file under test as quorvel.bin,
                     // where the image would go without -o.
                     with_data(dir, good_data);
                     write_file(dir / "quorvel.bin", old);
                   },
               .status = 2,
               .err = text_refusal,
               .after = After::old_kept};
  };
  // The counterpart of `refused`: the same files, but the old content may go, and good_image must
  // stand in its place.
  const auto replaced = [](const char* what, std::string old) {
    return Row{.what = what,
               .setup =
                   [old = std::move(old)](const fs::path& dir) {
                     // Kept the same as in `refused`, so that the two kinds of row differ in
                     // quorvel.bin only.
                     with_data(dir, good_data);
                     write_file(dir / "quorvel.bin", old);
                   },
               .status = 0,
               .after = After::new_image};
  };
  // The refused texts come first, then what may be replaced, then files whose content changes or
  // can't be read. A new kind of content needs a row on the side it belongs to: each side alone
  // would be met by a program that refused, or replaced, everything.
  std::vector<Row> rows{
      // Data files whose Main header the reader doesn't take.
      refused("a data file whose header is [Mian]", "[Mian]\npack = bank0\n[Bank0]\nDigit1 = (1, 2)\n"),
      refused("a data file whose header holds a pasted non-breaking space",
              "[Main\xC2\xA0]\npack = bank0\n[Bank0]\nDigit1 = (1, 2)\n"),
      refused("a data file whose header lacks its ]", "[Main\npack = bank0\n"),
      refused("a data file whose header is [Main section]", "[Main section]\npack = bank0\n"),
      refused("a data file with its digits and no [Main] yet", "[Bank0]\nDigit1 = (0xA5, 0x4D,)\n"),
      refused("a data file saved as Windows-1252, a non-breaking space in its header",
              "[Main\xA0]\npack = bank0\n"),
      refused("a data file with [main] in UTF-16 without a mark, its first line Cyrillic",
              utf16_of(cyrillic_remark + u"[main]\npack = bank0\n", true)),
      refused("a data file with [ Main ] in big-endian UTF-16 without a mark, its first line Cyrillic",
              utf16_of(cyrillic_remark + u"[ Main ]\npack = bank0\n", false)),
      // Any other text.
      refused("notes", "Erase the chip for 20 minutes before programming it again.\n"),
      refused("notes saved as Windows-1252", "Caf\xE9 \xAB quorvel \xBB: 20 minutes \xE0 l'UV\n"),
      refused("an Intel HEX read-back", ":01000000FF00\n:00000001FF\n"),
      refused("a README", "# bitloom\n\nbitloom packs LPC speech data into a ROM image.\n"),
      refused("a data file with [Main] only within a line", "x[Main]\npack = [Main]\n[Main\n]\n# [Main]\n"),
      // One line of Cyrillic in UTF-16 with its mark, as Notepad saves it:
      // no line break, and no ASCII.
      refused("one line of Cyrillic in UTF-16 with its mark",
              "\xFF\xFE" + utf16_of(u"\u041C\u0438\u0440", true)),
      // A data file bitloom reads is kept whatever else it holds.
      {.what = "a data file with an escape sequence in a remark",
       .setup =
           [](const fs::path& dir) {
             // The run would succeed but for the file in its way.
             with_data(dir, good_data);
             // Contains control characters, which in a file without [Main] would speak for a
             // binary. The header must count for more, and the message is the one for data files.
             write_file(dir / "quorvel.bin", "[Main]\n# \x1B[1mloud\x1B[0m\npack = bank0\n");
           },
       .status = 2,
       .err =
           "bitloom: error: argument -o/--output: 'quorvel.bin' is an LPC data file (it has a [Main] line); "
           "refusing to overwrite it (remove it first to replace it)\n",
       .after = After::old_kept},
      // What may be replaced.
      replaced("an empty file", ""),
      replaced("an image", old_image),
      replaced("a 2732's read of the chip, 4096 bytes", "\xFF" + std::string(4095, '\x5A')),
      replaced("a dump whose lead byte has one bad bit, 0xFF at offset 1024",
               "\xFE" + std::string(1023, '\xFE') + "\xFF" + std::string(1023, '\xFE')),
      replaced("an image that begins as UTF-16's mark does", "\xFF\xFE\xFF" + std::string(2045, '\xFE')),
      replaced("a binary with NUL bytes", std::string("\x7F"
                                                      "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                                      16)),
      replaced("a chip read as 0x00 throughout", std::string(2048, '\0')),
      replaced("a text with one control character",
               "abc\x01"
               "def\n"),
      // The data comes slowly; the user adds a line to the image file
      // meanwhile, after the start-up check looked into it.
      {.what = "bitloom keeps an edit made to the image file while it waits for its data",
       .setup =
           [](const fs::path& dir) {
             // An image that may be replaced, so the check at the start lets the run go on.
             with_old_image(dir);
             // The data comes through a FIFO so that the test decides when the run can proceed.
             ASSERT_EQ(::mkfifo((dir / "data.fifo").c_str(), 0600), 0);
             // The note is added after the first half of the data has been taken, hence after the
             // start-up check and before the image is written. The row names data.fifo as its
             // `image` because quorvel.bin does change here; its bytes are compared in `check`.
             feed_in_two(dir / "data.fifo", good_data,
                         [dir] { append_file(dir / "quorvel.bin", "# my note\n"); });
           },
       .args = {"-c", "data.fifo"},
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': it was changed during the run; the change is kept, and "
              "nothing was written\n",
       .image = "data.fifo",
       .check =
           [](const fs::path& dir) { EXPECT_EQ(read_file(dir / "quorvel.bin"), old_image + "# my note\n"); }},
      // A file that can't be read is not taken for anything.
      {.what = "a data file the user can't read, in their own folder",
       .setup =
           [](const fs::path& dir) {
             // The data file can be read by all after open_to_all, so the only file that can't be
             // is the image file.
             with_data(dir, good_data);
             // Its content would be refused anyway. What the row looks at is the reason given: not
             // being able to read it, not what it holds.
             write_file(dir / "quorvel.bin", good_data);
             open_to_all(dir);
             // Mode 0222: writable by all and readable by nobody, so opening it for writing
             // succeeds and only looking into it fails.
             fs::permissions(dir / "quorvel.bin",
                             fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
             // Under root the program runs as nobody, and the file should be that user's own.
             // Otherwise it belongs to the test's user already, who couldn't give it away.
             if (::getuid() == 0) owned_by(dir / "quorvel.bin", nobody, nobody);
           },
       .status = 2,
       .err = "bitloom: error: argument -o/--output: 'quorvel.bin' can't be read to see what it holds "
              "(Permission denied); refusing to overwrite it (remove it first to replace it)\n",
       .after = After::old_kept,
       .unprivileged = true},
      {.what = "a read error while -o's file is looked into",
       .setup = data_and_old(good_data),
       .status = 2,
       .err = "bitloom: error: argument -o/--output: 'quorvel.bin' can't be read to see what it holds "
              "(Input/output error); refusing to overwrite it\n",
       .after = After::old_kept,
       .traced = "read",
       .inject = "read:error=EIO:when=1",
       .traced_path = "quorvel.bin"},
  };
  return rows;
}

// The LPC data file is never the image's target.
std::vector<Row> data_file_target_rows() {
  // The same file may be reached under two names: through standard input, through a link, or not
  // at all when a pipe carries its bytes. In the last case the files can't be compared, and the
  // [Main] line in the target is what prevents the loss.
  return {
      {.what = "standard input redirected from the file -o names",
       .setup = [](const fs::path& dir) { write_file(dir / "data.ini", good_data); },
       .args = {"-c", "-", "-o", "data.ini"},
       .status = 2,
       .err = "argument -o/--output: 'data.ini' is the LPC data file itself (on standard input); "
              "refusing to overwrite it\n",
       .after = After::old_kept,
       .image = "data.ini",
       .stdin_file = "data.ini"},
      {.what = "standard input redirected from the file a link names",
       .setup =
           [](const fs::path& dir) {
             // Opened as standard input under its own name.
             write_file(dir / "data.ini", good_data);
             // Names the same file for -o, so comparing the two names would not find them equal.
             fs::create_symlink("data.ini", dir / "link.ini");
           },
       .args = {"-c", "-", "-o", "link.ini"},
       .status = 2,
       .err = "'link.ini' is the LPC data file itself (on standard input)",
       .after = After::old_kept,
       .image = "data.ini",
       .stdin_file = "data.ini"},
      {.what = "an LPC data file as the image file, the data coming through a pipe",
       .setup = [](const fs::path& dir) { write_file(dir / "data.ini", good_data); },
       .args = {"-c", "-", "-o", "data.ini"},
       .status = 2,
       .err = "bitloom: error: argument -o/--output: 'data.ini' is an LPC data file (it has a [Main] line); "
              "refusing to overwrite it (remove it first to replace it)\n",
       .after = After::old_kept,
       .image = "data.ini",
       .stdin_text = good_data},
      {.what = "another LPC data file as the image file, its [Main] among blanks and CRLF",
       .setup =
           [](const fs::path& dir) {
             // A good data file, so the refusal can't come from there.
             with_data(dir, good_data);
             // The header has blanks around it and CRLF ends, behind a remark with a semicolon.
             // The command line also has a stray word, and the refusal of -o is expected to be the
             // error that is reported.
             write_file(dir / "clock.ini", "; clock\r\n\t [Main] \t\r\npack = bank0\r\n");
           },
       .args = {"-o", "clock.ini", "stray"},
       .status = 2,
       .err = clock_refusal,
       .after = After::old_kept,
       .image = "clock.ini"},
      {.what = "an LPC data file saved as UTF-16 as the image file",
       .setup =
           [](const fs::path& dir) {
             // The run's data is in UTF-8; only the file to be protected is in UTF-16.
             with_data(dir, good_data);
             // A zero byte follows each character here, so a search for the plain bytes of [Main]
             // finds nothing in it.
             write_file(dir / "clock.ini", utf16_le_clock);
           },
       .args = {"-o", "clock.ini"},
       .status = 2,
       .err = clock_refusal,
       .after = After::old_kept,
       .image = "clock.ini"},
      {.what = "bitloom-cmp on a data file saved as UTF-16 says so",
       .setup = [](const fs::path& dir) { write_file(dir / "clock.ini", utf16_le_clock); },
       .args = {"clock.ini"},
       .status = 2,
       .err = "clock.ini:1:1: error: the file is UTF-16 (little-endian, with a byte-order mark): save it as "
              "UTF-8\n",
       .binary = BITLOOM_CMP_BINARY},

  };
}

// Bitloom-unpack replaces only what it wrote, unless told to.
std::vector<Row> unpack_replaces_rows() {
  // Whether a file may be replaced depends on two things in it: the first line that names
  // bitloom-unpack, and the text mark that fits the other lines. The rows take away or change one
  // at a time, and -f must replace the file whatever it holds.
  return {
      // The image comes slowly, as from a programmer reading the chip into a
      // pipe; the user adds a line to the data file meanwhile, after the
      // start-up check found it as bitloom-unpack wrote it.
      {.what = "bitloom-unpack keeps an edit made while it waits for its input",
       .setup =
           [](const fs::path& dir) {
             // As bitloom-unpack would have left it, so the check at the start finds nothing
             // against it.
             write_file(dir / "back.ini", unpacked_text);
             ASSERT_EQ(::mkfifo((dir / "rom.fifo").c_str(), 0600), 0);
             // By the time the note is added the program has read half of the image and is past
             // the check. It must look again before it writes.
             feed_in_two(dir / "rom.fifo", good_image,
                         [dir] { append_file(dir / "back.ini", "# my note\n"); });
           },
       .args = {"-i", "rom.fifo", "-p", "bank1", "-o", "back.ini"},
       .status = 1,
       .err = "bitloom-unpack: error: cannot write 'back.ini': it was changed during the run; the change is "
              "kept, and nothing was written\n",
       .image = "rom.fifo",
       .binary = BITLOOM_UNPACK_BINARY,
       .check =
           [](const fs::path& dir) {
             // The note stands behind the old text and nothing else has changed. `image` names the
             // FIFO, so this is the one comparison of back.ini's bytes.
             EXPECT_EQ(read_file(dir / "back.ini"), unpacked_text + "# my note\n");
           }},
      {.what = "bitloom-unpack can't read its -o file, and offers -f",
       .setup =
           [](const fs::path& dir) {
             // A good image, so that only the output is in question.
             write_file(dir / "rom.bin", good_image);
             // The file would be replaced without question if it could be read.
             write_file(dir / "back.ini", unpacked_text);
             open_to_all(dir);
             // Writable but not readable, so the program can open it for writing and can't tell
             // whose it is. Here -f helps, so the message offers it.
             fs::permissions(dir / "back.ini",
                             fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
             // Done last and only under root, so that the file is the running user's own and its
             // mode alone stands in the way.
             if (::getuid() == 0) owned_by(dir / "back.ini", nobody, nobody);
           },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = "bitloom-unpack: error: argument -o/--output: 'back.ini' can't be read to see what it holds "
              "(Permission denied); refusing to overwrite it (-f replaces it)\n",
       .after = After::old_kept,
       .image = "back.ini",
       .unprivileged = true,
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack names a read error of the file it just made, and offers no -f",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = "bitloom-unpack: error: argument -o/--output: 'back.ini' can't be read to see what it holds "
              "(Input/output error); refusing to overwrite it\n",
       .after = After::absent,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .traced = "read",
       .inject = "read:error=EIO:when=1",
       .traced_path = "back.ini"},
      {.what = "bitloom-unpack over a hand-written data file",
       .setup = unpack_over("[Main]\npack = bank1\n"),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = "bitloom-unpack: error: argument -o/--output: 'back.ini' was not written by bitloom-unpack; "
              "refusing to overwrite it (-f replaces it)\n",
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack over a remark that names it, but not as its own",
       .setup = unpack_over("# Unpacked from rom.bin by hand\n# by bitloom-unpack\n"),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini", "stray"},
       .status = 2,
       .err = "'back.ini' was not written by bitloom-unpack; refusing to overwrite it (-f replaces it)\n",
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack over its own remark on the second line",
       .setup = unpack_over("\n# Unpacked from rom.bin by bitloom-unpack: one bank\n"),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = "'back.ini' was not written by bitloom-unpack",
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack -f over a hand-written data file",
       .setup = unpack_over("[Main]\npack = bank1\n"),
       .args = {"-f", "-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 0,
       .after = After::new_image,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .expected = unpacked_text},
      {.what = "bitloom-unpack --force with -o grouped behind -f",
       .setup = unpack_over("[Main]\npack = bank1\n"),
       .args = {"-i", "rom.bin", "-p", "bank1", "-fo", "back.ini"},
       .status = 0,
       .after = After::new_image,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .expected = unpacked_text},
      {.what = "bitloom-unpack over a file it wrote from another image, unchanged",
       .setup = unpack_over(unpacked_from_old),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 0,
       .after = After::new_image,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .expected = unpacked_text},
      {.what = "bitloom-unpack run again over the file it wrote",
       .setup = unpack_over(unpacked_text),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 0,
       .after = After::new_image,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .expected = unpacked_text},
      // Recover, then edit: the edits are the user's and can't be made again.
      {.what = "bitloom-unpack over its own file with a remark line added",
       .setup = unpack_over(with_line(unpacked_from_old, 4, "# my notes")),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = changed_since,
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack over its own file with a note put before the mark",
       .setup = unpack_over(with_line(unpacked_from_old, 3, "# my notes")),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = "'back.ini' has no text mark, so it was changed since bitloom-unpack wrote it",
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack over its own file with an item changed",
       .setup = unpack_over(with_replaced(unpacked_from_old, "0x01,", "0x02,")),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = changed_since,
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack over its own file with its first line edited",
       .setup = unpack_over(with_replaced(unpacked_from_old, "one bank", "one bank (the clock)")),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = changed_since,
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack over its own file turned to CRLF line ends",
       .setup = unpack_over(with_crlf(unpacked_from_old)),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = changed_since,
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack over its own file with 2 MB added",
       .setup = unpack_over(
           LazyText{[] { return unpacked_from_old + "; " + std::string(2'000'000, 'x') + "\n"; }}),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = changed_since,
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      // A first line so long that its file with the mark is one byte more
      // than is read: what follows that byte can't be seen, so the file
      // counts as changed, though the mark holds for what is read.
      {.what = "bitloom-unpack over its own file one byte longer than is read, a line added",
       .setup = unpack_over(LazyText{[] {
         // The first line has 16 + 1,048,203 + 51 bytes, the checksums 63, the mark 104 and the
         // rest 140: together 1,048,577, one more than 1 MiB. The note comes after that, in the
         // part that is not read, and the mark is right for the text without the note.
         return "# Unpacked from " + std::string(1'048'203, 'x') +
                " by bitloom-unpack: one bank, 256 bytes per digit.\n"
                "# sum8 0x02, sum16 0xF002, sum32 0x0007F002, CRC-32 0xD581D788\n"
                "# Text mark 8072b5a7: bitloom-unpack replaces this file only while its other "
                "lines are as it wrote them\n" +
                unpacked_text.substr(unpacked_text.find("[Main]")) + "# my notes\n";
       }}),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = changed_since,
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack over a file written before the text mark, CRLF line ends",
       .setup = unpack_over("# Unpacked from old.bin by bitloom-unpack: two banks\r\n"
                            "# sum8 0x02, sum16 0xF002, sum32 0x0007F002, CRC-32 0xD581D788\r\n[Main]\r\n"),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = "bitloom-unpack: error: argument -o/--output: 'back.ini' has no text mark, so it was changed "
              "since bitloom-unpack wrote it, or an older bitloom-unpack wrote it; refusing to overwrite it "
              "(-f replaces it)\n",
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack over a hand-written file that begins with its remark",
       .setup = unpack_over("# Unpacked from rom.bin by bitloom-unpack, then cleaned up by hand\n"
                            "[Main]\npack = bank1\n[Bank1]\nDigit1 = 1, 2, 3\n"),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 2,
       .err = "'back.ini' has no text mark",
       .after = After::old_kept,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack -f over its own file with a remark line added",
       .setup = unpack_over(with_line(unpacked_from_old, 4, "# my notes")),
       .args = {"-f", "-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 0,
       .after = After::new_image,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .expected = unpacked_text},
      {.what = "bitloom-unpack over an empty file",
       .setup = unpack_over(""),
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 0,
       .after = After::new_image,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .expected = unpacked_text},

  };
}

// Nothing but the image is left behind.
std::vector<Row> left_behind_rows() {
  // The start-up check opens the image file and so may make it, before the run knows whether it
  // will succeed. The rows end the run in different ways after that point and ask that a file made
  // by the check disappears, while one that was there before stays, even an empty one.
  return {
      {.what = "an unknown option: the image file the check made goes again",
       .setup = data(good_data),
       .args = {"--frobnicate"},
       .status = 2,
       .err = "bitloom: error: unrecognized arguments: --frobnicate\n",
       .after = After::absent},
      {.what = "a bad data file: the image file the check made goes again",
       .setup = data("garbage\n"),
       .args = {"-o", "rom.bin"},
       .status = 1,
       .out = "Error: wrong config format\n",
       .after = After::absent,
       .image = "rom.bin"},
      {.what = "help after -o: the image file the check made goes again",
       .args = {"-o", "rom.bin", "-h"},
       .status = 0,
       .out = "usage: bitloom",
       .after = After::absent,
       .image = "rom.bin"},
      {.what = "an empty image file that was there before stays",
       .setup =
           [](const fs::path& dir) {
             // Lacks the pack line, so the run fails after the image file has been opened.
             with_data(dir, "[Main]\n");
             // Empty, and so not to be told from a file the check just made by its content. The
             // program has to remember which of the two it is.
             write_file(dir / "quorvel.bin", "");
           },
       .status = 1,
       .out = "Error: pack option is not defined\n",
       .after = After::old_kept},
      {.what = "two -o: only the last one leaves a file",
       .setup = data(good_data),
       .args = {"-o", "a.bin", "-o", "b.bin"},
       .status = 0,
       .after = After::new_image,
       .image = "b.bin",
       .absent = {"a.bin"}},
      {.what = "six -o: only the last one leaves a file",
       .setup = data(good_data),
       .args = {"-o", "a.bin", "-o", "b.bin", "-o", "c.bin", "-o", "d.bin", "-o", "e.bin", "-o", "f.bin"},
       .status = 0,
       .after = After::new_image,
       .image = "f.bin",
       .absent = {"a.bin", "b.bin", "c.bin", "d.bin", "e.bin"}},
      {.what = "the same -o twice",
       .setup = data(good_data),
       .args = {"-o", "a.bin", "-o", "./a.bin"},
       .status = 0,
       .after = After::new_image,
       .image = "a.bin"},
      {.what = "file-size limit with no image file before",
       .setup = data(good_data),
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': File too large\n",
       .after = After::absent,
       .file_size_limit = 1024},
      // A file that can't be watched would stay if the run were cut short:
      // it is not kept. Three handles are standard; the data file, the
      // image's folder and the image take three more, so at 6 none is left
      // to watch the image file by, and at 7 (8 when the image file is new)
      // none to watch the temporary file by.
      {.what = "no handle left to watch the image file the check makes",
       .setup = data("[Main]\npack = bank9\n"),
       .args = {"-c", "bitloom.ini", "-o", "new.bin"},
       .status = 2,
       .err = "bitloom: error: argument -o/--output: can't open 'new.bin': Too many open files\n",
       .after = After::absent,
       .image = "new.bin",
       .open_files_limit = 6},
      {.what = "no handle left to watch the temporary file, the flush failing",
       .setup = data_and_old(good_data),
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': Too many open files\n",
       .after = After::old_kept,
       .traced = "fsync",
       .inject = "fsync:error=EIO:when=1",
       .open_files_limit = 7},
      {.what = "no handle left to watch the temporary file beside a new image file",
       .setup = data(good_data),
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': Too many open files\n",
       .after = After::absent,
       .traced = "fsync",
       .inject = "fsync:error=EIO:when=1",
       .open_files_limit = 8},
      {.what = "an image file the check made that can't be removed again is named",
       .setup =
           [](const fs::path& dir) {
             // The data comes through a FIFO, which lets the folder be closed at a time when the
             // program already has its files.
             ASSERT_EQ(::mkfifo((dir / "data.fifo").c_str(), 0666), 0);
             // The FIFO needs it too: nobody must be able to read it, and mkfifo's mode is cut by
             // the umask.
             open_to_all(dir);
             // The folder takes no change once the run holds new.bin and waits for its data.
             feed_after(dir / "data.fifo", "garbage\n", [dir] { fs::permissions(dir, read_only_folder); });
           },
       .args = {"-o", "new.bin", "-c", "data.fifo"},
       .status = 1,
       .out = "Error: wrong config format\n",
       .err = "bitloom: error: 'new.bin' can't be removed: Permission denied\n",
       .after = After::new_image,
       .image = "new.bin",
       .unprivileged = true,
       .expected = ""},

  };
}

// Flushed to disk.
std::vector<Row> flush_rows() {
  // The order is what counts: the new bytes have to be on the disk before the name points to them,
  // and the rename itself lasts only once the folder has been flushed. With the file's flush after
  // the rename, a power cut could leave the name on an empty file.
  return {
      {.what = "the temporary file is flushed before the rename, the folder after",
       .setup = data_and_old(good_data),
       .status = 0,
       .after = After::new_image,
       .traced = durability_calls,
       .calls = {"fsync", "rename", "fsync"},
       .inode = Inode::new_file},
      {.what = "bitloom-unpack flushes its file and folder too",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 0,
       .after = After::new_image,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .expected = unpacked_text,
       .traced = durability_calls,
       .calls = {"fsync", "rename", "fsync"}},

  };
}

// Written in place: old or new, never a mix.
std::vector<Row> in_place_rows() {
  // Without room for a temporary file the old bytes are overwritten where they are. So a single
  // flush and no rename are expected, the inode stays the same, and a failure has to be followed
  // by putting the old bytes back.
  return {
      {.what = "read-only folder, written in place with one flush",
       .setup = old_image_in_read_only_folder,
       .status = 0,
       .after = After::new_image,
       .unprivileged = true,
       .traced = durability_calls,
       .calls = {"fsync"},
       .inode = Inode::kept},
      {.what = "read-only folder, file-size limit below the image: refused, old kept",
       .setup = old_image_in_read_only_folder,
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': File too large\n",
       .after = After::old_kept,
       .unprivileged = true,
       .file_size_limit = 1024},
      {.what = "read-only folder, the flush fails: the old bytes go back",
       .setup =
           [](const fs::path& dir) {
             // The data is good; the flush, made to fail by strace, is what ends the run.
             with_data(dir, good_data);
             // 3000 bytes, so that undoing the write also has to bring back the 952 bytes beyond
             // an image's end.
             write_file(dir / "quorvel.bin", "\xFF" + std::string(2999, '\x5A'));
             open_to_all(dir);
             // Closed last, as the files have to be in the folder first.
             fs::permissions(dir, read_only_folder);
           },
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': Input/output error\n",
       .after = After::old_kept,
       .unprivileged = true,
       .traced = "fsync",
       .inject = "fsync:error=EIO:when=1",
       .inode = Inode::kept},

  };
}

// The file keeps what it had.
std::vector<Row> kept_attribute_rows() {
  // A rename puts a new file in the old one's place, so whatever the old one had must be copied to
  // it: mode, owner, group, ACL and extended attributes. Where the user may not set one of them,
  // the file is expected to be written in place. The test compares them all after each row;
  // `inode` tells which way was taken.
  return {
      {.what = "another hard link: written in place, both names get the image",
       .setup =
           [](const fs::path& dir) {
             // The ordinary files first, then the second name.
             with_data(dir, good_data);
             with_old_image(dir);
             // After a rename other.bin would still hold the old bytes, apart from quorvel.bin.
             fs::create_hard_link(dir / "quorvel.bin", dir / "other.bin");
           },
       .status = 0,
       .after = After::new_image,
       .inode = Inode::kept,
       .check =
           [](const fs::path& dir) {
             // Read through the other name, which shows that the bytes were written into the
             // shared file.
             EXPECT_EQ(read_file(dir / "other.bin"), good_image);
             // Two names before and two after: the link was neither cut nor doubled.
             EXPECT_EQ(fs::hard_link_count(dir / "quorvel.bin"), 2u);
           }},
      {.what = "an ACL entry and an extended attribute are kept",
       .setup =
           [](const fs::path& dir) {
             // The image must exist before the commands below can add anything to it.
             with_data(dir, good_data);
             with_old_image(dir);
             // Mode 0640, set before the ACL: on a file with an ACL, changing the mode's group
             // bits would change the ACL's mask instead.
             fs::permissions(dir / "quorvel.bin",
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
             // An entry for a single user makes the ACL more than the mode can express, so copying
             // the mode alone would lose it.
             shell("setfacl -m u:nobody:rw '" + (dir / "quorvel.bin").string() + "'");
             // An attribute in the user namespace, which the file's owner may set and so can be
             // copied without root.
             shell("setfattr -n user.note -v hello '" + (dir / "quorvel.bin").string() + "'");
           },
       .status = 0,
       .after = After::new_image,
       .tool = "/usr/bin/setfattr",
       .inode = Inode::new_file},
      {.what = "a folder's default ACL doesn't reach a file that had none",
       .setup =
           [](const fs::path& dir) {
             // Made before the folder gets its default ACL, so that the old image has none.
             with_data(dir, good_data);
             with_old_image(dir);
             // A default ACL is inherited by files made in the folder later on, the temporary one
             // among them. It has to be taken off again, or the new image would let nobody write
             // where the old one didn't.
             shell("setfacl -d -m u:nobody:rw '" + dir.string() + "'");
           },
       .status = 0,
       .after = After::new_image,
       .tool = "/usr/bin/setfacl",
       .inode = Inode::new_file},
      {.what = "the file's group is kept when the user is in it",
       .setup =
           [](const fs::path& dir) {
             // Opens the folder to the user, who then can make the temporary file in it.
             old_image_open_to_all(dir);
             // The owner is the running user and the group is another than the user's first one,
             // which a new file would get.
             owned_by(dir / "quorvel.bin", nobody, daemon_group);
             // Mode 0660, set after the change of owner, so that the group has rights that would
             // be lost with the group.
             fs::permissions(dir / "quorvel.bin", fs::perms::owner_read | fs::perms::owner_write |
                                                      fs::perms::group_read | fs::perms::group_write);
           },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .groups = {daemon_group},
       .inode = Inode::new_file},
      {.what = "a group the user isn't in: written in place",
       .setup =
           [](const fs::path& dir) {
             // The same start as in the row before, but the row gives the user no further groups.
             old_image_open_to_all(dir);
             // Only members of a group may hand their files to it, so a new file couldn't get this
             // group, and writing in place is what keeps it.
             owned_by(dir / "quorvel.bin", nobody, daemon_group);
           },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .inode = Inode::kept},
      {.what = "another user's writable file: written in place",
       .setup = [](const fs::path& dir) { old_image_open_to_all(dir); },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .inode = Inode::kept},
      {.what = "another user's file in a group the user is in: written in place",
       .setup =
           [](const fs::path& dir) {
             // The image stays root's here.
             old_image_open_to_all(dir);
             // The user may write it through the group but couldn't give a new file to root, so a
             // rename would change the owner.
             owned_by(dir / "quorvel.bin", 0, daemon_group);
             fs::permissions(dir / "quorvel.bin", fs::perms::owner_read | fs::perms::owner_write |
                                                      fs::perms::group_read | fs::perms::group_write);
           },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .groups = {daemon_group},
       .inode = Inode::kept},
      {.what = "sticky folder, its owner's writable file: written in place",
       .setup =
           [](const fs::path& dir) {
             // Both files and the folder are root's, the program runs as nobody.
             old_image_open_to_all(dir);
             // In a sticky folder only the owner of a file, the owner of the folder or root may
             // rename over it, so the user's rename would be refused although the folder is
             // writable.
             fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit);
             // Mode 0666: the file itself may be written by everyone, which leaves the way in
             // place.
             fs::permissions(dir / "quorvel.bin", fs::perms::owner_read | fs::perms::owner_write |
                                                      fs::perms::group_read | fs::perms::group_write |
                                                      fs::perms::others_read | fs::perms::others_write);
           },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .inode = Inode::kept},
      {.what = "an attribute the user may not set: written in place",
       .setup =
           [](const fs::path& dir) {
             // The folder is open, so a temporary file could be made; the attribute is what stands
             // against it.
             old_image_open_to_all(dir);
             // The user's own file, so mode, owner and group could all be kept.
             owned_by(dir / "quorvel.bin", nobody, nobody);
             // Setting an attribute in the security namespace takes privileges that nobody hasn't
             // got, so it couldn't be put on a new file. It stays when the old file is written.
             shell("setfattr -n security.bitloom -v kept '" + (dir / "quorvel.bin").string() + "'");
           },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .tool = "/usr/bin/setfattr",
       .inode = Inode::kept},
      {.what = "a refused rename: written in place",
       .setup = data_and_old(good_data),
       .status = 0,
       .after = After::new_image,
       .traced = "rename,renameat,renameat2",
       .inject = "rename,renameat,renameat2:error=EPERM",
       .inode = Inode::kept},

  };
}

// Long names.
std::vector<Row> long_name_rows() {
  // One part of a path may have 255 bytes on common file systems. A temporary name built from the
  // image's own name would be longer than that, so these rows fail if the two are ever joined.
  return {
      {.what = "a 255-byte image name",
       .setup = data(good_data),
       .args = {"-o", std::string(255, 'n')},
       .status = 0,
       .after = After::new_image,
       .image = std::string(255, 'n')},
      {.what = "a 248-byte image name over an old image",
       .setup =
           [](const fs::path& dir) {
             // Good data, so that the run reaches the rename.
             with_data(dir, good_data);
             // With 248 bytes the name leaves room for 7 more: exactly a dot and six characters.
             // The new inode asked for shows that the length doesn't push the program into writing
             // in place.
             write_file(dir / std::string(248, 'n'), old_image);
           },
       .args = {"-o", std::string(248, 'n')},
       .status = 0,
       .after = After::new_image,
       .image = std::string(248, 'n'),
       .inode = Inode::new_file},
      {.what = "bitloom-unpack to a 255-byte name",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", std::string(255, 'n')},
       .status = 0,
       .after = After::new_image,
       .image = std::string(255, 'n'),
       .binary = BITLOOM_UNPACK_BINARY,
       .expected = unpacked_text},
      {.what = "a chain of links that ends more than PATH_MAX bytes down",
       .setup =
           [](const fs::path& dir) {
             // The data lies in the row's own folder, where its path is short.
             with_data(dir, good_data);
             // The file is created at the end of the chain by the program. remove_deep_chain looks
             // nowhere at its bytes, so the status tells whether it succeeded.
             make_deep_chain(dir);
           },
       .status = 0,
       .after = After::new_image,
       .link_stays = true,
       .check = remove_deep_chain},

  };
}

// Signals.
std::vector<Row> signal_catalogue_rows() {
  // Before the rename a signal must leave things as they were; during a write in place it has to
  // wait until the file is whole again, with the new bytes or the old. The status is 128 plus the
  // number in both cases, so what is left on disk tells them apart.
  return {
      {.what = "SIGTERM between writing the temporary file and the rename",
       .setup = data(good_data),
       .status = 128 + SIGTERM,
       .after = After::absent,
       .traced = "fsync",
       .inject = "fsync:signal=TERM:when=1"},
      {.what = "SIGINT between writing the temporary file and the rename, old image",
       .setup = data_and_old(good_data),
       .status = 128 + SIGINT,
       .after = After::old_kept,
       .traced = "fsync",
       .inject = "fsync:signal=INT:when=1",
       .inode = Inode::kept},
      {.what = "SIGHUP while the LPC data file is still being read",
       .args = {"-c", "-"},
       .status = 128 + SIGHUP,
       .after = After::absent,
       .stdin_never_ends = true,
       .signal = SIGHUP,
       .made = "quorvel.bin"},
      {.what = "SIGTERM while writing in place: the write ends first",
       .setup = old_image_in_read_only_folder,
       .status = 128 + SIGTERM,
       .after = After::new_image,
       .unprivileged = true,
       .traced = "fsync",
       .inject = "fsync:signal=TERM:when=1",
       .inode = Inode::kept},
      {.what = "SIGTERM as the flush fails while writing in place: the old bytes go back first",
       .setup = old_image_in_read_only_folder,
       .status = 128 + SIGTERM,
       .after = After::old_kept,
       .unprivileged = true,
       .traced = "fsync",
       .inject = "fsync:error=EIO:signal=TERM:when=1",
       .inode = Inode::kept},
      {.what = "bitloom-unpack, SIGTERM before the rename",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini"},
       .status = 128 + SIGTERM,
       .after = After::absent,
       .image = "back.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .traced = "fsync",
       .inject = "fsync:signal=TERM:when=1"},

  };
}

// Bitloom-unpack through a link.
std::vector<Row> unpack_link_rows() {
  // quorvel.bin is used as the name for the output, although it holds a data file here, because
  // link_stays looks at that name.
  return {
      {.what = "bitloom-unpack through a dangling symlink",
       .setup =
           [](const fs::path& dir) {
             // The image to unpack, which is also proof that the run had something to write.
             write_file(dir / "rom.bin", good_image);
             // The target doesn't exist yet, so the program must make it, and leave the link.
             fs::create_symlink("target.ini", dir / "quorvel.bin");
           },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "quorvel.bin"},
       .status = 0,
       .after = After::new_image,
       .image = "target.ini",
       .link_stays = true,
       .binary = BITLOOM_UNPACK_BINARY,
       .expected = unpacked_text},
  };
}

// Another user's files in a shared sticky folder, as /tmp is.
// Where the kernel doesn't protect hard links, another user (root here, who
// may link any file) can link a file of the user's into a shared folder
// under the name the user will write: refused in a sticky folder open to
// all, and in one open to its group.
Row hard_link_row(const char* what, fs::perms folder_perms) {
  // Both rows made here have the same files and differ in who may write in the folder. The file
  // under "home" is what must keep its bytes.
  return {.what = what,
          .setup =
              [folder_perms](const fs::path& dir) {
                // The run's data, so that the output alone is refused.
                with_data(dir, good_data);
                fs::create_directory(dir / "home");
                // The user's own file, in a folder apart from the shared one.
                write_file(dir / "home" / "mine.bin", old_image);
                // The owner belongs to the file and not to a name, so the second name made below
                // shows nobody as its owner too. A test of ownership alone would let this pass.
                owned_by(dir / "home" / "mine.bin", nobody, nobody);
                // A second name for the same file, in the place where the user is about to write.
                fs::create_hard_link(dir / "home" / "mine.bin", dir / "quorvel.bin");
                // Reaches the file through its name in this folder, and "home" itself, but sets
                // plain 0777 on the folder.
                open_to_all(dir);
                // The folder is root's and its group is the running user's, so with rights for the
                // group alone the user can still reach it.
                owned_by(dir, 0, nobody);
                // Last, because it sets the folder's whole mode, which open_to_all would replace.
                sticky(dir, folder_perms);
              },
          .status = 2,
          .err =
              "argument -o/--output: can't open 'quorvel.bin': it has another hard link and sits in a "
              "sticky folder open to others, where another user may have linked it to a file of yours\n",
          .after = After::old_kept,
          .image = "home/mine.bin",
          .unprivileged = true,
          .needs_root = true};
}

// In a sticky folder that others can write to, a name may have been put there by anyone. The rows
// go by owner: what belongs to the user or to the folder's owner is used, and what belongs to a
// third user is refused, root's runs included.
std::vector<Row> sticky_folder_rows() {
  return {
      hard_link_row("sticky folder, a hard link there to the user's own file: refused", fs::perms::all),
      hard_link_row(
          "sticky folder open to its group, a hard link there to the user's own file: refused",
          fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec),
      {.what = "sticky folder, another user's link: not followed",
       .setup =
           [](const fs::path& dir) {
             // The program runs as root in this row, so no permission bit would stop it from
             // following the link.
             with_data(dir, good_data);
             // Stands for a file of root's that must not be overwritten through the link.
             write_file(dir / "secret", "secret");
             fs::create_symlink("secret", dir / "quorvel.bin");
             // The link is the stranger's while the file it leads to stays root's.
             owned_by(dir / "quorvel.bin", stranger, stranger);
             // Given after the files are made; it turns the folder into one like /tmp.
             sticky(dir, fs::perms::all);
           },
       .status = 2,
       .err = "argument -o/--output: can't open 'quorvel.bin': Permission denied\n",
       .after = After::old_kept,
       .image = "secret",
       .link_stays = true,
       .needs_root = true},
      {.what = "sticky folder, another user's dangling link to bitloom-unpack's output",
       .setup =
           [](const fs::path& dir) {
             // The image to unpack is good, so just the output can be refused.
             write_file(dir / "rom.bin", good_image);
             // The target doesn't exist. Following the link would create a file at a place of the
             // stranger's choosing, so nothing named target.ini may appear.
             fs::create_symlink("target.ini", dir / "dump.ini");
             // The owner of the link is what decides, even though there is no target whose owner
             // could be asked.
             owned_by(dir / "dump.ini", stranger, stranger);
             sticky(dir, fs::perms::all);
           },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "dump.ini"},
       .status = 2,
       .err = "argument -o/--output: can't open 'dump.ini': Permission denied\n",
       .after = After::absent,
       .image = "target.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .needs_root = true},
      {.what = "sticky folder, the folder owner's link: followed",
       .setup =
           [](const fs::path& dir) {
             // The same files as in the row with "secret", but with another owner of the folder.
             with_data(dir, good_data);
             write_file(dir / "target.bin", old_image);
             fs::create_symlink("target.bin", dir / "quorvel.bin");
             // The link belongs to the stranger.
             owned_by(dir / "quorvel.bin", stranger, stranger);
             // So does the folder. Its owner could change anything in it anyway, so the link tells
             // nothing that needs distrust.
             owned_by(dir, stranger, stranger);
             sticky(dir, fs::perms::all);
           },
       .status = 0,
       .after = After::new_image,
       .image = "target.bin",
       .link_stays = true,
       .needs_root = true},
      {.what = "sticky folder, another user's FIFO: refused, not waited on",
       .setup =
           [](const fs::path& dir) {
             // The data is good and the run would otherwise go as far as opening the FIFO.
             with_data(dir, good_data);
             // Opening a FIFO for writing blocks until someone reads it. The owner must be looked
             // at without waiting for that, or the run would hang here.
             ASSERT_EQ(::mkfifo((dir / "quorvel.bin").c_str(), 0666), 0);
             owned_by(dir / "quorvel.bin", stranger, stranger);
             sticky(dir, fs::perms::all);
           },
       .status = 2,
       .err = "argument -o/--output: can't open 'quorvel.bin': Permission denied\n",
       .needs_root = true},
      {.what = "sticky world-writable folder, another user's file: refused",
       .setup =
           [](const fs::path& dir) {
             // The file is writable by all, so its mode wouldn't stop the user.
             old_image_open_to_all(dir);
             // Owned neither by the running user nor by the folder's owner.
             owned_by(dir / "quorvel.bin", stranger, stranger);
             sticky(dir, fs::perms::all);
           },
       .status = 2,
       .err = "argument -o/--output: can't open 'quorvel.bin': Permission denied\n",
       .after = After::old_kept,
       .unprivileged = true,
       .needs_root = true},
      {.what = "sticky group-writable folder, another user's file: refused to root too",
       .setup =
           [](const fs::path& dir) {
             // Without `unprivileged` the program runs as root, who may write any file.
             with_data(dir, good_data);
             with_old_image(dir);
             owned_by(dir / "quorvel.bin", stranger, stranger);
             // Mode 1770: others have no access, but the members of the group can put files there,
             // so the same rule is expected.
             sticky(dir, fs::perms::owner_all | fs::perms::group_all);
           },
       .status = 2,
       .err = "argument -o/--output: can't open 'quorvel.bin': Permission denied\n",
       .after = After::old_kept,
       .needs_root = true},
      {.what = "sticky folder, a file of the folder's owner: written",
       .setup =
           [](const fs::path& dir) {
             // The ordinary pair of files, which are given away below.
             with_data(dir, good_data);
             with_old_image(dir);
             owned_by(dir / "quorvel.bin", stranger, stranger);
             // File and folder have the same owner, and the file is then written although it is
             // not the running user's.
             owned_by(dir, stranger, stranger);
             sticky(dir, fs::perms::all);
           },
       .status = 0,
       .after = After::new_image,
       .needs_root = true},
      // Links among the folders of the path follow the same rule: another
      // user's link in /tmp must not steer root's write into root's folders.
      {.what = "sticky folder, another user's link among the folders: not followed",
       .setup =
           [](const fs::path& dir) {
             // The link "evil" belongs to the stranger and leads into the folder "secret" of the
             // running user.
             with_folder_link(dir, "secret", stranger);
             // The link is not the last part of the path here, so a test of the last part alone,
             // or O_NOFOLLOW, would miss it.
             sticky(dir, fs::perms::all);
           },
       .args = {"-o", "evil/quorvel.bin"},
       .status = 2,
       .err = "argument -o/--output: can't open 'evil/quorvel.bin': Permission denied\n",
       .after = After::absent,
       .image = "secret/quorvel.bin",
       .needs_root = true,
       .kernel_refuses = true},
      {.what = "sticky folder, another user's folder link with a whole path, for bitloom-unpack",
       .setup =
           [](const fs::path& dir) {
             // An empty target asks for the link to hold the folder's whole path.
             with_folder_link(dir, "", stranger);
             // bitloom-unpack needs an image; the data file made with the link is not used.
             write_file(dir / "rom.bin", good_image);
             sticky(dir, fs::perms::all);
           },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "evil/dump.ini"},
       .status = 2,
       .err = "argument -o/--output: can't open 'evil/dump.ini': Permission denied\n",
       .after = After::absent,
       .image = "secret/dump.ini",
       .binary = BITLOOM_UNPACK_BINARY,
       .needs_root = true,
       .kernel_refuses = true},
      {.what = "sticky folder, another user's folder link reached through /proc/self/cwd and secret/..",
       .setup =
           [](const fs::path& dir) {
             // The same link as before. The path gets to it by way of /proc/self/cwd, a link that
             // the kernel provides, and a step into "secret" and back.
             with_folder_link(dir, "secret", stranger);
             sticky(dir, fs::perms::all);
           },
       .args = {"-o", "/proc/self/cwd/secret/../evil/quorvel.bin"},
       .status = 2,
       .err = "argument -o/--output: can't open '/proc/self/cwd/secret/../evil/quorvel.bin': Permission "
              "denied\n",
       .after = After::absent,
       .image = "secret/quorvel.bin",
       .needs_root = true,
       .kernel_refuses = true},
      {.what = "sticky folder, another user's folder link behind one's own link",
       .setup =
           [](const fs::path& dir) {
             // The stranger's link once more, this time reached through another one.
             with_folder_link(dir, "secret", stranger);
             // Belongs to the running user and so may be followed, but its target leads on through
             // "evil". The owner has to be looked at for the links found within a link as well.
             fs::create_symlink("evil/", dir / "mine");
             sticky(dir, fs::perms::all);
           },
       .args = {"-o", "mine/quorvel.bin"},
       .status = 2,
       .err = "argument -o/--output: can't open 'mine/quorvel.bin': Permission denied\n",
       .after = After::absent,
       .image = "secret/quorvel.bin",
       .needs_root = true,
       .kernel_refuses = true},
      {.what = "sticky folder, the folder owner's link among the folders: followed",
       .setup =
           [](const fs::path& dir) {
             // Starts with the link in the stranger's hands.
             with_folder_link(dir, "secret", stranger);
             // Now the folder is the stranger's too, which makes the link one of the folder's
             // owner.
             owned_by(dir, stranger, stranger);
             sticky(dir, fs::perms::all);
           },
       .args = {"-o", "evil/quorvel.bin"},
       .status = 0,
       .after = After::new_image,
       .image = "secret/quorvel.bin",
       .needs_root = true},
      {.what = "sticky folder, one's own link among the folders: followed",
       .setup =
           [](const fs::path& dir) {
             // The link gets the owner that the program runs as, and a whole path as its target.
             with_folder_link(dir, "", ::geteuid());
             // The folder is sticky and open to all as in the refused rows, so the link's owner is
             // the only thing that differs.
             sticky(dir, fs::perms::all);
           },
       .args = {"-o", "evil/quorvel.bin"},
       .status = 0,
       .after = After::new_image,
       .image = "secret/quorvel.bin",
       .needs_root = true},
      {.what = "folder that isn't sticky, another user's link among the folders: followed",
       .setup =
           [](const fs::path& dir) {
             // The stranger's link again.
             with_folder_link(dir, "secret", stranger);
             // Open to all but not sticky. The rule is meant for shared folders that have the
             // sticky bit, so the link is followed here as the system does it.
             fs::permissions(dir, fs::perms::all);
           },
       .args = {"-o", "evil/quorvel.bin"},
       .status = 0,
       .after = After::new_image,
       .image = "secret/quorvel.bin",
       .needs_root = true},
      // The links among the folders count toward the same limit of 40.
      {.what = "40 links, 30 of them among the folders: followed",
       .setup = [](const fs::path& dir) { with_link_chain(dir, 10); },
       .args = {"-o", repeat("d/", 30) + "l1"},
       .status = 0,
       .after = After::new_image,
       .image = "target.bin"},
      {.what = "41 links, 30 of them among the folders: too many",
       .setup = [](const fs::path& dir) { with_link_chain(dir, 11); },
       .args = {"-o", repeat("d/", 30) + "l1"},
       .status = 2,
       .err = "argument -o/--output: can't open '" + repeat("d/", 30) +
              "l1': Too many levels of symbolic links\n",
       .after = After::absent,
       .image = "target.bin"},

  };
}

// Bitloom-unpack never writes over the image it reads.
std::vector<Row> unpack_own_input_rows() {
  // Input and output are the same file under different names. The names themselves can't be
  // compared, as they are spelled differently, so the program has to compare the files, also when
  // a path is too long for the system to take at once or uses up all the links allowed.
  return {
      {.what = "bitloom-unpack, the image named by a path longer than PATH_MAX",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", long_dot_path("rom.bin")},
       .status = 2,
       .err = "' is the image itself; refusing to overwrite it\n",
       .after = After::old_kept,
       .image = "rom.bin",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack, the image at the end of 40 links, 28 of them among the folders",
       .setup =
           [](const fs::path& dir) {
             // The image that must still be whole afterwards.
             write_file(dir / "rom.bin", good_image);
             // Each d/ in the path below costs one link without leading anywhere else.
             fs::create_symlink(".", dir / "d");
             // l1 to l12 are 12 links, and the 28 in the path make 40, the most that may be
             // followed. If the program gave up one link early, it would report an error about
             // links and not see that it has the image before it.
             for (int i = 1; i <= 12; ++i) {
               fs::create_symlink(i < 12 ? "l" + std::to_string(i + 1) : "rom.bin",
                                  dir / ("l" + std::to_string(i)));
             }
           },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", repeat("d/", 28) + "l1"},
       .status = 2,
       .err = "' is the image itself; refusing to overwrite it\n",
       .after = After::old_kept,
       .image = "rom.bin",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack writes the user's own write-only file",
       .setup =
           [](const fs::path& dir) {
             // The input is read by nobody and so is opened to all below.
             write_file(dir / "rom.bin", good_image);
             // Not written by bitloom-unpack, and not readable either. The row gives -f, so
             // neither may keep it from being replaced.
             write_file(dir / "back.ini", "old");
             open_to_all(dir);
             // Given to the running user, after which only the mode limits what may be done with
             // it.
             owned_by(dir / "back.ini", nobody, nobody);
             fs::permissions(dir / "back.ini",
                             fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
           },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "back.ini", "-f"},
       .status = 0,
       .after = After::new_image,
       .image = "back.ini",
       .unprivileged = true,
       .binary = BITLOOM_UNPACK_BINARY,
       .expected = unpacked_text,
       .needs_root = true},
      {.what = "bitloom-unpack, an output that can't be opened is an argument error",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-o", "no/such/folder.ini"},
       .status = 2,
       .err = "argument -o/--output: can't open 'no/such/folder.ini': No such file or directory\n",
       .after = After::old_kept,
       .image = "rom.bin",
       .binary = BITLOOM_UNPACK_BINARY},

  };
}

// The image path replaced during the run.
std::vector<Row> path_replaced_rows() {
  // Between the check at the start and the write, someone may put another file under the image's
  // name. The program holds the file that it checked, and before writing it must see whether the
  // name still leads there.
  return {
      // The tenth status call on the image is the first look before the
      // write: an I/O error there is named, not taken for a replacement.
      {.what = "an I/O error while the path is looked up again before the write",
       .setup = data_and_old(good_data),
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': Input/output error while looking the path up again\n",
       .after = After::old_kept,
       .traced = "newfstatat",
       .inject = "newfstatat:error=EIO:when=10",
       .traced_path = "quorvel.bin"},
      {.what = "the image renamed away and a link put in its place while the data is read",
       .setup =
           [](const fs::path& dir) {
             // The image that is checked at the start.
             with_old_image(dir);
             ASSERT_EQ(::mkfifo((dir / "data.fifo").c_str(), 0600), 0);
             // Fed once the run holds the image open and waits for its data.
             feed_after(dir / "data.fifo", good_data, [dir] {
               // The file the program has open goes on existing under the name old.bin, so writing
               // to the open file would still succeed, in a place the user no longer means.
               fs::rename(dir / "quorvel.bin", dir / "old.bin");
               // other.bin doesn't exist: following the new link would create it, and the row asks
               // that it stays absent.
               fs::create_symlink("other.bin", dir / "quorvel.bin");
             });
           },
       .args = {"-o", "quorvel.bin", "-c", "data.fifo"},
       .status = 1,
       .out = "Saving to quorvel.bin\nError: cannot write 'quorvel.bin': it was replaced during the run\n",
       .after = After::absent,
       .image = "other.bin",
       .link_stays = true,
       .check = [](const fs::path& dir) { EXPECT_EQ(read_file(dir / "old.bin"), old_image); }},

      {.what = "the image renamed away and a link to it put in its place",
       .setup =
           [](const fs::path& dir) {
             // The same start as in the row before.
             with_old_image(dir);
             ASSERT_EQ(::mkfifo((dir / "data.fifo").c_str(), 0600), 0);
             feed_after(dir / "data.fifo", good_data, [dir] {
               // Renaming keeps the inode, so the name old.bin now stands for the very file that
               // was checked.
               fs::rename(dir / "quorvel.bin", dir / "old.bin");
               // Through the link the path leads to the same file again. Comparing the files alone
               // would find no difference, but the name itself is now a link and was none before,
               // and that counts as a replacement.
               fs::create_symlink("old.bin", dir / "quorvel.bin");
             });
           },
       .args = {"-o", "quorvel.bin", "-c", "data.fifo"},
       .status = 1,
       .out = "Saving to quorvel.bin\nError: cannot write 'quorvel.bin': it was replaced during the run\n",
       .link_stays = true,
       .check = [](const fs::path& dir) { EXPECT_EQ(read_file(dir / "old.bin"), old_image); }},

  };
}

// /proc links to open files, and standard output.
std::vector<Row> proc_link_rows() {
  // Names such as /dev/stdout and /dev/fd/N are links to something already open, for which there
  // is no folder to put a temporary file in. The program has to write to the open file, and to
  // notice when that file is where its own report goes.
  return {
      {.what = "the image into bash's process substitution",
       .setup = data(good_data),
       .args = {"-c", "\"$0\" -o >(wc -c >count.txt); wait $!", BITLOOM_BINARY},
       .status = 0,
       .binary = "/bin/bash",
       .check = [](const fs::path& dir) { EXPECT_EQ(read_file(dir / "count.txt"), "2048\n"); }},
      {.what = "bitloom-unpack to /dev/stdout, a pipe",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-c", "\"$0\" -i rom.bin -p bank1 -o /dev/stdout | cat >got.ini", BITLOOM_UNPACK_BINARY},
       .status = 0,
       .after = After::new_image,
       .image = "got.ini",
       .binary = "/bin/bash",
       .expected = unpacked_text},
      {.what = "an open file that has no name left, through /dev/fd",
       .setup =
           [](const fs::path& dir) {
             // The data file is read in the ordinary way.
             with_data(dir, good_data);
             // Has 2048 bytes, as many as the image, so only the content tells whether it was
             // written.
             write_file(dir / "out.bin", old_image);
             // Free before: the tests before it may share this process.
             ASSERT_EQ(::fcntl(unnamed_fd, F_GETFD), -1) << "descriptor " << unnamed_fd << " is taken";
             // Opened for both: the program writes through it and the test reads it afterwards.
             const int fd = ::open((dir / "out.bin").c_str(), O_RDWR);
             ASSERT_GE(fd, 0);
             // A descriptor made by dup2 stays open in a program started from here, which is how
             // /dev/fd/50 comes to mean this file there.
             ASSERT_EQ(::dup2(fd, unnamed_fd), unnamed_fd);
             ::close(fd);
             // The file lives on through the descriptor alone. Linux shows the link for it as the
             // old path with " (deleted)" behind it, and a program that took this for a path would
             // create a file of that name, so both names must be absent.
             fs::remove(dir / "out.bin");
           },
       .args = {"-o", "/dev/fd/" + std::to_string(unnamed_fd)},
       .status = 0,
       .absent = {"out.bin", "out.bin (deleted)"},
       .check =
           [](const fs::path&) {
             // Twice the size of an image, so that bytes too many would be seen too.
             char bytes[4096];
             // Reads from offset 0 whatever the descriptor's own position is, since the program
             // may have moved the offset that the two share.
             const ssize_t n = ::pread(unnamed_fd, bytes, sizeof bytes, 0);
             ::close(unnamed_fd);
             // A read that fails gives -1, which is taken as 0 bytes: the comparison then fails
             // with an empty string instead of asking for a string of an enormous size.
             EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), good_image);
           }},
      {.what = "the image to /dev/stdout, which is the report's file",
       .setup = data(good_data),
       .args = {"-o", "/dev/stdout"},
       .status = 2,
       .err = "argument -o/--output: '/dev/stdout' is standard output, which carries the report; "
              "can't write the image to it\n",
       .after = After::old_kept,
       .image = "so.bin",
       .stdout_path = "so.bin"},
      {.what = "the image to /dev/null with the report there too: a check-only run",
       .setup = data(good_data),
       .args = {"-o", "/dev/null"},
       .status = 0,
       .stdout_path = "/dev/null"},

  };
}

// Standard output or error into a file the run reads.
std::vector<Row> stream_is_input_rows() {
  // A report appended to the file being read would change it, or make the program read its own
  // words. The error can't go to a stream that leads into that file either, so the rows expect it
  // on the other one, or on neither when both lead there.
  return {
      {.what = "bitloom with standard output appended to the LPC data file",
       .setup = data(good_data),
       .status = 2,
       .err = "bitloom: error: argument -c/--config: 'bitloom.ini' is the file standard output goes to; "
              "refusing to write into a file being read\n",
       .after = After::old_kept,
       .image = "bitloom.ini",
       .stdout_path = "bitloom.ini",
       .append = true,
       .absent = {"quorvel.bin"}},
      {.what = "bitloom with standard output appended to the data file read from standard input",
       .setup = data(good_data),
       .args = {"-c", "-"},
       .status = 2,
       .err = "argument -c/--config: standard input is the file standard output goes to",
       .after = After::old_kept,
       .image = "bitloom.ini",
       .stdin_file = "bitloom.ini",
       .stdout_path = "bitloom.ini",
       .append = true,
       .absent = {"quorvel.bin"}},
      // The message can't go to standard error without landing in the
      // file: it goes to standard output.
      {.what = "bitloom with standard error appended to the LPC data file",
       .setup = data(good_data),
       .status = 2,
       .out = "usage: bitloom [-h] [-c [CONFIG]] [-o [OUTPUT]]\nbitloom: error: argument -c/--config: "
              "'bitloom.ini' is the file standard error goes to; refusing to write into a file being read\n",
       .after = After::old_kept,
       .image = "bitloom.ini",
       .stderr_path = "bitloom.ini",
       .append = true,
       .absent = {"quorvel.bin"}},
      {.what = "bitloom with both streams appended to the LPC data file says nothing",
       .setup = data(good_data),
       .status = 2,
       .after = After::old_kept,
       .image = "bitloom.ini",
       .stdout_path = "bitloom.ini",
       .stderr_path = "bitloom.ini",
       .append = true,
       .absent = {"quorvel.bin"}},
      {.what = "bitloom-unpack with standard output appended to the image it reads",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-p", "bank1"},
       .status = 2,
       .err = "bitloom-unpack: error: argument -i/--input: 'rom.bin' is the file standard output goes to; "
              "refusing to write into a file being read\n",
       .after = After::old_kept,
       .image = "rom.bin",
       .binary = BITLOOM_UNPACK_BINARY,
       .stdout_path = "rom.bin",
       .append = true},
      {.what = "bitloom-unpack writing a file with standard error appended to the image",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-o", "back.ini"},
       .status = 2,
       .out = "argument -i/--input: 'rom.bin' is the file standard error goes to",
       .after = After::old_kept,
       .image = "rom.bin",
       .binary = BITLOOM_UNPACK_BINARY,
       .stderr_path = "rom.bin",
       .append = true,
       .absent = {"back.ini"}},
      {.what = "bitloom-unpack with standard output opened on the image it reads",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-c", "\"$0\" -i rom.bin -p bank1 1<>rom.bin", BITLOOM_UNPACK_BINARY},
       .status = 2,
       .err = "argument -i/--input: 'rom.bin' is the file standard output goes to",
       .after = After::old_kept,
       .image = "rom.bin",
       .binary = "/bin/bash"},
      {.what = "bitloom-cmp with its report appended to the image it reads",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"rom.bin"},
       .status = 2,
       .err = "bitloom-cmp: error: argument FILE1: 'rom.bin' is the file standard output goes to; refusing "
              "to write into a file being read\n",
       .after = After::old_kept,
       .image = "rom.bin",
       .binary = BITLOOM_CMP_BINARY,
       .stdout_path = "rom.bin",
       .append = true},
      {.what = "bitloom-cmp with its errors appended to the second file",
       .setup =
           [](const fs::path& dir) {
             // The first operand, with which nothing is wrong.
             write_file(dir / "rom.bin", good_image);
             // The second, which is also where standard error goes; the message must name it as
             // FILE2.
             write_file(dir / "old.bin", old_image);
           },
       .args = {"rom.bin", "old.bin"},
       .status = 2,
       .out = "argument FILE2: 'old.bin' is the file standard error goes to",
       .after = After::old_kept,
       .image = "old.bin",
       .binary = BITLOOM_CMP_BINARY,
       .stderr_path = "old.bin",
       .append = true},
      {.what = "bitloom-cmp reading standard input with its report appended there",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-"},
       .status = 2,
       .err = "argument FILE1: standard input is the file standard output goes to",
       .after = After::old_kept,
       .image = "rom.bin",
       .binary = BITLOOM_CMP_BINARY,
       .stdin_file = "rom.bin",
       .stdout_path = "rom.bin",
       .append = true},
      {.what = "the null device as data file and as both streams is no file to protect",
       .args = {"-c", "/dev/null"},
       .status = 1,
       .stdout_path = "/dev/null",
       .stderr_path = "/dev/null",
       .absent = {"quorvel.bin"}},

  };
}

// good_image with a bad bit in Bank1's lead byte: bitloom-unpack reads it
// with a warning.
void with_bad_bit_image(const fs::path& dir) { write_file(dir / "rom.bin", "\xFE" + good_image.substr(1)); }

const std::string bad_bit_warning =
    "bitloom-unpack: warning: Bank1 at offset 0 begins with 0xFE, not 0xFF: one bit is off, as a bad bit of "
    "the chip reads; its digits are read all the same\n";
// What bitloom-unpack -i rom.bin -p bank1 makes of that image: the digits of
// good_image, with checksums one less, and the text mark worked out with
// zlib.
const std::string unpacked_bad_bit_text =
    "# Unpacked from rom.bin by bitloom-unpack: one bank, 256 bytes per digit.\n"
    "# sum8 0x01, sum16 0xF001, sum32 0x0007F001, CRC-32 0x5D376DEB\n"
    "# Text mark b3c6f08a: bitloom-unpack replaces this file only while its other lines are as it wrote "
    "them\n" +
    unpacked_text.substr(unpacked_text.find("[Main]"));

// What bitloom-unpack prints refusing `-o output` that is standard error's file.
std::string both_refused(const std::string& output) {
  // The whole of what is printed, the usage line included, since the callers compare a file's
  // complete content with it.
  return "usage: bitloom-unpack [-h] [-i [IMAGE]] [-o [OUTPUT]] [-p [MODE]] [-f]\n"
         "bitloom-unpack: error: argument -o/--output: '" +
         output + "' is standard error, which carries the messages; can't write the LPC data file to it\n";
}

// A check that both.txt holds `text` and nothing else.
std::function<void(const fs::path&)> both_txt_holds(const std::string& text) {
  // Compares the whole file, so a line too many, or one written over another, fails as a missing
  // one does.
  return [text](const fs::path& dir) { EXPECT_EQ(read_file(dir / "both.txt"), text); };
}

// -o never takes the file the warnings go to.
std::vector<Row> output_is_stderr_rows() {
  // The same file may be meant by -o and by standard error. If the program wrote both, each would
  // destroy part of the other, so -o is refused unless it names something that holds nothing, as
  // /dev/null, or keeps everything in order, as a pipe.
  return {
      {.what = "the image to /dev/stderr, which carries the warnings",
       .setup = data(good_data),
       .args = {"-o", "/dev/stderr"},
       .status = 2,
       .err = "bitloom: error: argument -o/--output: '/dev/stderr' is standard error, which carries the "
              "warnings and errors; can't write the image to it\n"},
      {.what = "the image to the file standard error goes to",
       .setup = data(good_data),
       .args = {"-o", "log.txt"},
       .status = 2,
       .stderr_path = "log.txt",
       .check =
           [](const fs::path& dir) {
             // The message itself goes into log.txt, as standard error leads there. It is looked
             // for in the file because the test captures nothing from that stream.
             EXPECT_NE(read_file(dir / "log.txt").find("'log.txt' is standard error"), std::string::npos);
           }},
      {.what = "the image to /dev/null with standard error there too",
       .setup = data(good_data),
       .args = {"-o", "/dev/null"},
       .status = 0,
       .stderr_path = "/dev/null"},
      {.what = "bitloom-unpack to /dev/stderr, which carries its messages",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "/dev/stderr"},
       .status = 2,
       .err = "bitloom-unpack: error: argument -o/--output: '/dev/stderr' is standard error, which carries "
              "the messages; can't write the LPC data file to it\n",
       .binary = BITLOOM_UNPACK_BINARY},
      {.what = "bitloom-unpack to the file standard error goes to",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-o", "log.txt"},
       .status = 2,
       .binary = BITLOOM_UNPACK_BINARY,
       .stderr_path = "log.txt",
       .check =
           [](const fs::path& dir) {
             // As in the row for bitloom: what was said stands in the file that was refused.
             EXPECT_NE(read_file(dir / "log.txt").find("'log.txt' is standard error"), std::string::npos);
           }},
      // With both streams in one file (>both.txt 2>&1), a path to that file
      // would be written from its start, over the warning already there:
      // every spelling of it is refused, and the file keeps what standard
      // error put in it, the usage line and the error alone.
      {.what = "bitloom-unpack to /dev/stdout with standard error there too",
       .setup = with_bad_bit_image,
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "/dev/stdout"},
       .status = 2,
       .binary = BITLOOM_UNPACK_BINARY,
       .stdout_path = "both.txt",
       .stderr_into_stdout = true,
       .check = both_txt_holds(both_refused("/dev/stdout"))},
      {.what = "bitloom-unpack to /dev/stderr with standard output there too",
       .setup = with_bad_bit_image,
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "/dev/stderr"},
       .status = 2,
       .binary = BITLOOM_UNPACK_BINARY,
       .stdout_path = "both.txt",
       .stderr_into_stdout = true,
       .check = both_txt_holds(both_refused("/dev/stderr"))},
      {.what = "bitloom-unpack to the file both streams go to",
       .setup = with_bad_bit_image,
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "both.txt"},
       .status = 2,
       .binary = BITLOOM_UNPACK_BINARY,
       .stdout_path = "both.txt",
       .stderr_into_stdout = true,
       .check = both_txt_holds(both_refused("both.txt"))},
      // The file a run wrote, with its log appended (>>both.txt 2>&1).
      {.what = "bitloom-unpack over its own file with both streams appended to it",
       .setup =
           [](const fs::path& dir) {
             // The bad bit gives the run a warning to print, which would go into both.txt.
             with_bad_bit_image(dir);
             // The text fits its own mark, so the file could be replaced if it weren't the one
             // standard error goes to.
             write_file(dir / "both.txt", unpacked_bad_bit_text);
           },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "both.txt"},
       .status = 2,
       .binary = BITLOOM_UNPACK_BINARY,
       .stdout_path = "both.txt",
       .append = true,
       .stderr_into_stdout = true,
       .check = both_txt_holds(unpacked_bad_bit_text + both_refused("both.txt"))},
      // -o - writes through standard output itself, after the warning.
      {.what = "bitloom-unpack to standard output with standard error there too",
       .setup = with_bad_bit_image,
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "-"},
       .status = 0,
       .binary = BITLOOM_UNPACK_BINARY,
       .stdout_path = "both.txt",
       .stderr_into_stdout = true,
       .check = both_txt_holds(bad_bit_warning + unpacked_bad_bit_text)},
      // A pipe that both streams go to keeps everything, in order: nothing
      // is written over, so /dev/stdout is allowed there.
      {.what = "bitloom-unpack to /dev/stdout with standard error there too, a pipe",
       .setup = with_bad_bit_image,
       .args = {"-c", "\"$0\" -i rom.bin -p bank1 -o /dev/stdout 2>&1 | cat >both.txt",
                BITLOOM_UNPACK_BINARY},
       .status = 0,
       .binary = "/bin/bash",
       .check = both_txt_holds(bad_bit_warning + unpacked_bad_bit_text)},
      {.what = "bitloom-unpack to /dev/null with standard error there too",
       .setup = [](const fs::path& dir) { write_file(dir / "rom.bin", good_image); },
       .args = {"-i", "rom.bin", "-p", "bank1", "-o", "/dev/null"},
       .status = 0,
       .binary = BITLOOM_UNPACK_BINARY,
       .stderr_path = "/dev/null"},

  };
}

// The folder flush, and refusals to write in place.
std::vector<Row> folder_flush_rows() {
  // In the rows that write through a temporary file, the first fsync is for that file and the
  // second for its folder. When the second fails the image is already in place, so the new bytes
  // are expected together with status 1. The rest are files that can't be replaced for want of a
  // way back.
  return {
      {.what = "a folder flush that fails ends the run with status 1",
       .setup = data_and_old(good_data),
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': Input/output error while flushing the folder to disk\n",
       .after = After::new_image,
       .traced = "fsync",
       .inject = "fsync:error=EIO:when=2"},
      {.what = "a folder the user may write but not read is flushed by its file system",
       .setup =
           [](const fs::path& dir) {
             // Opens the files, whose modes then stay as they are; the folder's is replaced below.
             old_image_open_to_all(dir);
             owned_by(dir / "quorvel.bin", nobody, nobody);
             // Mode 0333. The user can make and rename files in the folder but can't open it for
             // reading, and fsync needs an open folder. The row lists syncfs in its place, which
             // flushes the whole file system.
             fs::permissions(dir, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                      fs::perms::group_exec | fs::perms::others_write |
                                      fs::perms::others_exec);
           },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .traced = durability_calls + ",syncfs",
       .calls = {"fsync", "rename", "syncfs"}},
      {.what = "a folder the user may write but not read, and its flush fails",
       .setup =
           [](const fs::path& dir) {
             // The same files as in the row before, where the flush succeeds.
             old_image_open_to_all(dir);
             owned_by(dir / "quorvel.bin", nobody, nobody);
             // Mode 0333 again, so that syncfs is the flush that is made to fail.
             fs::permissions(dir, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                      fs::perms::group_exec | fs::perms::others_write |
                                      fs::perms::others_exec);
           },
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': Input/output error while flushing the folder to disk\n",
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .traced = "syncfs",
       .inject = "syncfs:error=EIO"},
      {.what = "hard-linked and larger than the undo copy",
       .setup =
           [](const fs::path& dir) {
             // Good data, so that the run reaches the decision how to write.
             with_data(dir, good_data);
             // One byte past the 64 MiB, all but its first bytes a hole (0xFF
             // first, as an image's): the
             // file's size is what is refused, and a sparse file costs no
             // time to make or to compare after.
             write_file(dir / "quorvel.bin", "\xFF" + std::string(15, '\x5A'));
             // 67,108,865 bytes. A write in place needs a copy of the old content to undo it, and
             // one byte fewer would still be within what is kept.
             fs::resize_file(dir / "quorvel.bin", (std::size_t{64} << 20) + 1);
             // The second name is what requires writing in place.
             fs::create_hard_link(dir / "quorvel.bin", dir / "other.bin");
           },
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': it has other hard links, so it is written in place, and it "
              "is larger than the 64 MiB kept to undo that\n",
       .after = After::old_kept,
       .slow = true},
      {.what = "hard-linked, and the user's own file can't be read",
       .setup =
           [](const fs::path& dir) {
             // The data file stays readable; the image's mode is set anew below.
             old_image_open_to_all(dir);
             // With two names it would have to be written in place, which needs the old bytes for
             // the undo.
             fs::create_hard_link(dir / "quorvel.bin", dir / "other.bin");
             owned_by(dir / "quorvel.bin", nobody, nobody);
             // Mode 0200: the owner may write and not read, which leaves the old bytes out of
             // reach.
             fs::permissions(dir / "quorvel.bin", fs::perms::owner_write);
           },
       // Refused before the run: a file that can't be read to tell what it
       // holds is not replaced, nor written in place without its old bytes.
       .status = 2,
       .err = "bitloom: error: argument -o/--output: 'quorvel.bin' can't be read to see what it holds "
              "(Permission denied); refusing to overwrite it (remove it first to replace it)\n",
       .after = After::old_kept,
       .unprivileged = true,
       .needs_root = true},
      {.what = "the in-place undo cuts a shorter old file back to its length",
       .setup =
           [](const fs::path& dir) {
             // Good data; strace makes the flush fail.
             with_data(dir, good_data);
             // 1000 bytes, shorter than an image. Writing made the file 2048 bytes long, so
             // putting the old bytes back is not enough: the 1048 behind them have to go too.
             write_file(dir / "quorvel.bin", "\xFF" + std::string(999, '\x5A'));
             // Makes the program write in place, in a folder where it could otherwise use a
             // temporary file.
             fs::create_hard_link(dir / "quorvel.bin", dir / "other.bin");
           },
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': Input/output error\n",
       .after = After::old_kept,
       .traced = "fsync",
       .inject = "fsync:error=EIO:when=1"},
      {.what = "the in-place undo flushes the old bytes it writes back",
       .setup =
           [](const fs::path& dir) {
             // The run gets as far as its flush.
             with_data(dir, good_data);
             // 3000 bytes of old content, all of which has to be written back in the second
             // pwrite64.
             write_file(dir / "quorvel.bin", "\xFF" + std::string(2999, '\x5A'));
             // A hard link again, to have the write done in place. Only the first flush is made to
             // fail, so the one after the undo can succeed and is seen in the list of calls.
             fs::create_hard_link(dir / "quorvel.bin", dir / "other.bin");
           },
       .status = 1,
       .out = "Error: cannot write 'quorvel.bin': Input/output error\n",
       .after = After::old_kept,
       .traced = "pwrite64," + durability_calls,
       .inject = "fsync:error=EIO:when=1",
       // The image, its flush (which fails), the old bytes, their flush.
       .calls = {"pwrite64", "fsync", "pwrite64", "fsync"},
       .inode = Inode::kept},

  };
}

// What the kernel takes from a written file, put back.
std::vector<Row> kernel_taken_rows() {
  // Linux clears the set-user-ID and set-group-ID bits and the capabilities of a file when it is
  // written or given to another user. The program has to set them again after the write, and to
  // warn about what the running user may not set.
  return {
      {.what = "set-user-ID bit of a non-root owner's image is kept",
       .setup = [](const fs::path& dir) { owned_image_with_mode(dir, 04755); },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .inode = Inode::new_file},
      {.what = "set-group-ID bit of a non-root owner's image is kept",
       .setup = [](const fs::path& dir) { owned_image_with_mode(dir, 02775); },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .inode = Inode::new_file},
      {.what = "set-user-ID bit kept when written in place by its owner",
       .setup =
           [](const fs::path& dir) {
             // The owner is the running user, who may set the bit again.
             owned_image_with_mode(dir, 04755);
             // Has it written in place, where the kernel takes the bit from the file itself rather
             // than from a new one.
             fs::create_hard_link(dir / "quorvel.bin", dir / "other.bin");
           },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .inode = Inode::kept},
      {.what = "set-user-ID bit of another user's file, written in place: lost, with a warning",
       .setup =
           [](const fs::path& dir) {
             // The image belongs to root here, the program runs as nobody.
             old_image_open_to_all(dir);
             // Mode 04777: everyone may write the file, but only its owner may set its mode, so
             // the bit can't be put back.
             fs::permissions(dir / "quorvel.bin", static_cast<fs::perms>(04777));
           },
       .status = 0,
       .err = "bitloom: warning: 'quorvel.bin' lost its set-user-ID bit, which only its owner may set\n",
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .inode = Inode::kept,
       .check =
           [](const fs::path& dir) {
             // 0777 is what is left: the bit is gone and the rest of the mode is as before. This
             // is why the row leaves out the general comparison.
             EXPECT_EQ(fs::status(dir / "quorvel.bin").permissions(), fs::perms::all);
           },
       .attributes_change = true},
      {.what = "file capabilities kept when root writes the image",
       .setup =
           [](const fs::path& dir) {
             // The program runs as root in this row and so may set capabilities.
             with_data(dir, good_data);
             with_old_image(dir);
             // setcap stores them in the attribute security.capability, which the general
             // comparison of attributes covers.
             shell("setcap cap_net_raw+ep '" + (dir / "quorvel.bin").string() + "'");
           },
       .status = 0,
       .after = After::new_image,
       .needs_root = true,
       .tool = "/usr/sbin/setcap",
       .inode = Inode::new_file},
      {.what = "file capabilities lost when another user writes the image, with a warning",
       .setup =
           [](const fs::path& dir) {
             // The running user owns the file, which is still not enough to set capabilities on
             // it.
             owned_image_with_mode(dir, 0755);
             // Set after the change of owner, which would have removed them.
             shell("setcap cap_net_raw+ep '" + (dir / "quorvel.bin").string() + "'");
           },
       .status = 0,
       .err = "bitloom: warning: 'quorvel.bin' lost its file capabilities (security.capability), which only "
              "root may set\n",
       .after = After::new_image,
       .unprivileged = true,
       .needs_root = true,
       .tool = "/usr/sbin/setcap",
       .check =
           [](const fs::path& dir) {
             // A negative result means that there is no such attribute any more. Asking with size
             // 0 reads nothing and only tells the length.
             EXPECT_LT(::getxattr((dir / "quorvel.bin").c_str(), "security.capability", nullptr, 0), 0);
           },
       .attributes_change = true},
  };
}

// Puts the groups together in a fixed order. The order has no meaning for the results, since each
// row has a folder and a test of its own, but it is the order in which the tests are listed.
std::vector<Row> catalogue() {
  std::vector<Row> rows;
  // Spares the vector from growing in steps, each of which would move the rows made so far. It is
  // no limit: more rows would still fit.
  rows.reserve(512);
  // A list of functions and not of their results, so the rows of one group are made, moved and
  // given up before the next group is made. A group that isn't named here compiles and is never
  // run.
  for (const auto& group : {output_rows,           path_in_message_rows,  what_is_read_rows,
                            substitution_rows,     repeat_rows,           data_left_out_rows,
                            closed_stream_rows,    data_file_target_rows, replaceable_output_rows,
                            unpack_replaces_rows,  left_behind_rows,      flush_rows,
                            in_place_rows,         kept_attribute_rows,   long_name_rows,
                            signal_catalogue_rows, unpack_link_rows,      sticky_folder_rows,
                            unpack_own_input_rows, path_replaced_rows,    proc_link_rows,
                            stream_is_input_rows,  output_is_stderr_rows, folder_flush_rows,
                            kernel_taken_rows}) {
    // Not const, so that its rows can be moved out.
    std::vector<Row> more = group();
    std::move(more.begin(), more.end(), std::back_inserter(rows));
  }
  // These four add to the vector themselves, as their rows come from loops over signals, sizes and
  // texts.
  add_signal_rows(&rows);
  add_operand_size_rows(&rows);
  add_record_size_rows(&rows);
  add_data_file_rows(&rows);
  return rows;
}

// Doesn't throw on a symlink loop, unlike the plain overload.
bool is_file(const fs::path& path) {
  // Ignored because an error leaves is_regular_file with false as its answer, which is right here:
  // what can't be reached is no file to compare.
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// Temporary files are named ".bitloom-XXXXXX" (earlier ".<image>.XXXXXX");
// none may be left behind.
std::vector<std::string> leftovers(const fs::path& dir) {
  // Looks at the row's own folder only, not into folders below it.
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // The second form needs a dot at the start and one seven places from the end: in
    // ".quorvel.bin.a1B2c3" that is the dot before the last six characters. ".input", which the
    // test itself makes, is too short to match.
    if (name.rfind(".bitloom-", 0) == 0 ||
        (name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.')) {
      found.push_back(name);
    }
  }
  // The names are returned, not just a count, so that a failed comparison with an empty list
  // prints them.
  return found;
}

// What a file has beside its bytes, through links.
struct FileState {
  // True for regular files alone; a folder, a FIFO or a device is left out of the comparison.
  bool exists = false;
  // Meaningful only when `exists` is true, as the test asks before it looks at the fields.
  struct stat st {};
  std::map<std::string, std::string> attributes{};  // extended, ACLs included
};

// Taken once before the run and once after, and compared by the test field by field.
FileState state_of(const fs::path& path) {
  FileState state;
  // stat follows links, so for a path that is a link this is the state of its target, and for a
  // dangling one `exists` stays false.
  state.exists = ::stat(path.c_str(), &state.st) == 0 && S_ISREG(state.st.st_mode);
#ifdef __linux__
  // Room for the names; if they need more, listxattr fails and the file counts as having no
  // attributes.
  char names[4096];
  // With -1 the loop below doesn't start, which covers a missing file and a failed call alike.
  const ssize_t size = state.exists ? ::listxattr(path.c_str(), names, sizeof names) : -1;
  // The names come one behind the other, each ended by a zero byte. For "user.a" and "user.b"
  // `size` is 14 and `at` takes the values 0 and 7, then stops at 14.
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t n = ::getxattr(path.c_str(), names + at, value, sizeof value);
    // A value that can't be read, or needs more than 4096 bytes, is noted by name. It then
    // compares equal before and after, so only its presence is checked.
    state.attributes[names + at] = n < 0 ? "(unreadable)" : std::string(value, static_cast<std::size_t>(n));
  }
#endif
  // On systems other than Linux the map stays empty on both sides.
  return state;
}

// Strace names the same call rename, renameat or renameat2 by system.
std::vector<std::string> plain_calls(std::vector<std::string> calls) {
  // `calls` is a copy, so the result of the run stays as strace logged it.
  for (std::string& call : calls) {
    // rfind with position 0 looks at the beginning only, so this tests for a prefix. The flushes
    // keep their own names, as it matters which of them was made.
    if (call.rfind("rename", 0) == 0) call = "rename";
  }
  return calls;
}

// True where the kernel refuses to follow a link that another user put in
// a sticky, world-writable folder (Linux's fs.protected_symlinks).
bool kernel_protects_symlinks() {
  // Present on Linux only; without it the answer is no.
  const fs::path setting = "/proc/sys/fs/protected_symlinks";
  // The first character is enough: 0 means that the protection is off.
  return fs::exists(setting) && read_file(setting).substr(0, 1) != "0";
}

// Why a row can't run here, or "" when it can.
std::string why_not_here(const Row& row) {
  // Asked before the set-up runs, as that would already fail without root. The first reason found
  // is the one reported.
  if (row.needs_root && ::geteuid() != 0) return "needs root";
  // Looked at after the question about root, which has to be settled first for these rows.
  if (row.kernel_refuses && kernel_protects_symlinks()) {
    return "the kernel refuses another user's link here itself (fs.protected_symlinks is not 0), so the row "
           "can't tell whether bitloom does";
  }
  // The tool is named by a whole path, which makes the reason for a skip tell what to install.
  if (row.tool != nullptr && !fs::exists(row.tool)) return std::string("needs ") + row.tool;
  // Any row that traces needs strace, whether it changes calls or only lists them.
  if (!row.traced.empty() && !fs::exists(strace_binary)) return std::string("needs ") + strace_binary;
  // strace may exist and still be of no use here, so this comes as a question of its own.
  if (!row.traced.empty() && under_emulator) {
    return "strace would see qemu-user's own system calls, which are not the program's";
  }
  // A row with bash can't be given the emulator by run_in, since bash is the program that run_in
  // starts.
  if (row.binary == "/bin/bash" && under_emulator) {
    return "bash starts the program itself, without qemu-user, which only the tests put in front";
  }
  // RLIM_INFINITY is the default and stands for a row that sets no limit.
  if (row.open_files_limit != RLIM_INFINITY && under_emulator) {
    return "qemu-user holds descriptors of its own, which the limit counts too";
  }
  // Concerns the row that runs out of memory.
  if (row.address_space_limit != RLIM_INFINITY && under_emulator) {
    return "an address-space limit binds qemu-user itself, which then can't start";
  }
  // CI runs the slow rows in its native build only: under AddressSanitizer,
  // wine or qemu-user each takes a minute or more, and tests nothing the
  // native run doesn't.
  if (row.slow && std::getenv("BITLOOM_TESTS_SKIP_SLOW") != nullptr) {
    // Set by whoever starts the tests; any value will do, an empty one too, as only its presence
    // is asked for.
    return "a slow row, left out where BITLOOM_TESTS_SKIP_SLOW is set";
  }
  // No reason: the row runs.
  return "";
}

// A row's test name: its words joined by underscores ("output on /dev/full"
// is output_on_dev_full). Two rows whose names come out alike stop the test
// program at its start, so no row can hide another.
std::string row_name(const ::testing::TestParamInfo<const Row*>& info) {
  // Needed because gtest allows just letters, digits and underscores in the name of a
  // parameterized test.
  std::string name;
  for (const char c : info.param->what) {
    // std::isalnum is undefined for negative values, which a plain char has for bytes from 0x80 on
    // where it is signed.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0) {
      // Kept in its own case, so names that differ in case alone remain different.
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      // One underscore for a run of other characters, and none at the beginning: "-o names a file"
      // becomes o_names_a_file.
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  // Must be unique over all rows, which is up to their `what` texts: two that differ in
  // punctuation alone come out the same.
  return name;
}

// gtest prints a row by its words, not its address.
void PrintTo(const Row* row, std::ostream* out) { *out << '"' << row->what << '"'; }

// The rows are made once, and each test holds its row's address: a row is
// large, and gtest copies its parameters several times over at every test
// program's start, which under qemu-user cost most of each test's time.
std::vector<const Row*> row_addresses() {
  // Static, so that the rows live until the program ends, and const, so that the vector never
  // moves them: the addresses given to gtest stay valid.
  static const std::vector<Row> rows = catalogue();
  std::vector<const Row*> addresses;
  // By reference: a loop variable that held a copy would give the address of that copy.
  for (const Row& row : rows) addresses.push_back(&row);
  return addresses;
}

// One test per row, so that ctest lists, times and spreads them, and a
// failure names its row.
class Catalogue : public ::testing::TestWithParam<const Row*> {};

// Runs row_addresses() when the program starts, in each test process, and takes the names from
// row_name. That is the reason why no row may do costly work before its set-up.
INSTANTIATE_TEST_SUITE_P(BadInput, Catalogue, ::testing::ValuesIn(row_addresses()), row_name);

// Runs one row: skip it if it can't run here, set the folder up, note the state of the image file,
// run the program, then compare status, output, bytes, attributes and calls with what the row
// says. The state has to be noted after the set-up and before the run.
TEST_P(Catalogue, Row) {
  const Row& row = *GetParam();
  // Adds the row's words to each failure below, also to those from within a helper.
  SCOPED_TRACE(row.what);
  // Comes before the folder is made, so a skipped row does no work.
  if (const std::string why = why_not_here(row); !why.empty()) GTEST_SKIP() << why;
  // Depends on how the test was built and not on the machine, so it stands apart from
  // why_not_here.
  if (row.address_space_limit != RLIM_INFINITY && address_sanitizer) {
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so a limit on it stops the "
                    "program before it starts";
  }
  // A new folder for each row, so that no row sees what another left behind.
  TempDir dir;
  // An empty std::function throws when it is called, hence the question.
  if (row.setup) row.setup(dir.path);
  // An ASSERT in a set-up leaves only the function that it stands in. Without this line the
  // program would run in a folder that is half prepared, and its failures would hide the real one.
  if (HasFatalFailure()) return;
  // Carries over what the row asks for; whatever isn't set here keeps the defaults of RunOptions.
  RunOptions options;
  options.binary = row.binary;
  options.file_size_limit = row.file_size_limit;
  options.address_space_limit = row.address_space_limit;
  // Root ignores permission bits, so those rows drop to an ordinary user.
  options.as_nobody = row.unprivileged && ::geteuid() == 0;
  // The further groups of the user. A row that gives none runs without the group that its file may
  // have.
  options.groups = row.groups;
  options.closed = row.closed;
  // Three cases: empty means that the stream is captured, a path from the root such as /dev/full
  // is used as it is, and any other name is placed in the row's folder.
  options.stdout_path = row.stdout_path.empty() || row.stdout_path[0] == '/'
                            ? row.stdout_path
                            : (dir.path / row.stdout_path).string();
  // Worked out in the same way as the path for standard output, so one name in both fields means
  // one file.
  options.stderr_path = row.stderr_path.empty() || row.stderr_path[0] == '/'
                            ? row.stderr_path
                            : (dir.path / row.stderr_path).string();
  options.append = row.append;
  options.stderr_into_stdout = row.stderr_into_stdout;
  options.stdin_never_ends = row.stdin_never_ends;
  options.stderr_broken = row.stderr_broken;
  options.traced = row.traced;
  options.inject = row.inject;
  // strace is given the whole path, as it matches by path. An empty one stays empty and means the
  // calls on all files.
  if (!row.traced_path.empty()) options.traced_path = (dir.path / row.traced_path).string();
  options.open_files_limit = row.open_files_limit;
  options.signal = row.signal;
  options.made = row.made;
  // Only when the row has a text; otherwise standard input is left to the other fields.
  if (!row.stdin_text.empty()) {
    // Written before the state of the folder is noted, under a name that neither the rows nor the
    // search for leftovers use.
    write_file(dir.path / ".input", row.stdin_text);
    options.stdin_path = (dir.path / ".input").string();
  }
  // Replaces a path set just above, should a row give both.
  if (!row.stdin_file.empty()) options.stdin_path = (dir.path / row.stdin_file).string();
  // With a name such as home/mine.bin this leads into a folder below.
  const fs::path image = dir.path / row.image;
  // symlink_status doesn't follow the last link, so a dangling link counts as existing here.
  const bool existed = fs::exists(fs::symlink_status(image));
  // Read only when it is compared after: a row's file may be hundreds of MB.
  const std::string before = is_file(image) && row.after != After::new_image ? read_file(image) : "";
  // Taken as late as possible, after all that the set-up does to mode, owner and attributes.
  const FileState state_before = state_of(image);

  // Starts the program in the row's folder, which is why the rows can name their files without a
  // path.
  const Outcome result = run_in(dir.path, row.args, options);

  // On failure both streams are printed, as they usually tell why the status is another one.
  EXPECT_EQ(result.status, row.status) << result.out << result.err;
  // A search and not a comparison, so a row may give just the part it is about. An empty string is
  // found at position 0.
  EXPECT_NE(result.out.find(row.out), std::string::npos) << result.out;
  // The whole stream is printed on failure, so the text that came instead can be seen.
  EXPECT_NE(result.err.find(row.err), std::string::npos) << result.err;
  // Each case looks at the path in its own way, because a missing file, an old one and a new one
  // need different questions.
  switch (row.after) {
    // Follows a link to its target, whose bytes were read before the run in the same way.
    case After::old_kept:
      EXPECT_EQ(read_file(image), before);
      break;
    case After::new_image: {
      // The size first: a file left of hundreds of MB would make a diff of them.
      const std::string now = read_file(image);
      // Checked by itself, so that a wrong length is reported as two numbers.
      EXPECT_EQ(now.size(), row.expected.size());
      // Only texts of equal length are compared, which keeps a failure message at the size of the
      // expected text.
      if (now.size() == row.expected.size()) {
        EXPECT_EQ(now, row.expected);
      }
      break;
    }
    // Not following the link matters here: a dangling link left at the path must count as
    // something left behind.
    case After::absent:
      EXPECT_FALSE(fs::exists(fs::symlink_status(image)));
      break;
    case After::untouched:
      // Covers devices, folders, FIFOs and missing files, for which no bytes are compared.
      EXPECT_EQ(fs::exists(fs::symlink_status(image)), existed);
      // `before` was filled under the same condition, so it is the old content whenever the path
      // was a file then.
      if (is_file(image)) {
        EXPECT_EQ(read_file(image), before);
      }
      break;
  }
  // Whatever happened to its bytes, a file keeps its mode, owner, group,
  // ACL and extended attributes.
  const FileState state_after = state_of(image);
  // A file made or removed by the run has nothing to be compared with.
  if (state_before.exists && state_after.exists && !row.attributes_change) {
    // The type of the file is part of st_mode, along with the permission and set-ID bits.
    EXPECT_EQ(state_after.st.st_mode, state_before.st.st_mode);
    EXPECT_EQ(state_after.st.st_uid, state_before.st.st_uid);
    EXPECT_EQ(state_after.st.st_gid, state_before.st.st_gid);
    // A map compares names and values, so an attribute that was added fails as one that was lost
    // does.
    EXPECT_EQ(state_after.attributes, state_before.attributes);
    if (row.inode != Inode::any) {
      // Equal inode numbers must go with `kept` and different ones with `new_file`. With a rename
      // both files exist side by side for a moment, so the new one can't have been given the old
      // one's number.
      EXPECT_EQ(state_after.st.st_ino == state_before.st.st_ino, row.inode == Inode::kept);
    }
  }
  // Tampered calls are compared only where the row lists them.
  if (!row.traced.empty() && (row.inject.empty() || !row.calls.empty())) {
    // Number and order both count: a flush too many, or one on the wrong side of the rename, fails
    // the row.
    EXPECT_EQ(plain_calls(result.calls), row.calls);
  }
  for (const std::string& name : row.absent) {
    // The name is added to the message, as a row may list several.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path / name))) << name;
  }
  // After the general checks, which still need the files as the run left them.
  if (row.check) row.check(dir.path);
  // Asked of each row, also where the run failed or was ended by a signal, so a temporary file is
  // noticed wherever it stays behind.
  EXPECT_EQ(leftovers(dir.path), std::vector<std::string>{});
  // Holds for rows without a link too, where it demands that none has appeared.
  EXPECT_EQ(fs::is_symlink(dir.path / "quorvel.bin"), row.link_stays);
}

// The LPC data file from wherever the shell can hand it over: standard
// input, bash process substitution, and a FIFO fed by another process. A
// pipe can be read only once, and each must pack exactly the data written.
TEST(BadInput, LpcDataFromEverySource) {
  // One way of handing the data over. `args` and `options` differ with the way, while the data and
  // the expected image are the same for all.
  struct Source {
    const char* what;
    std::vector<std::string> args;
    RunOptions options;
    // Only the beginning, because the number in /dev/fd/N is chosen by bash.
    std::string reading;  // the first report line
    bool fifo = false;
  };
  // bash starts the program as run_in would, through the emulator if any.
  std::vector<std::string> bash_args{"-c", "exec \"$0\" \"$@\" -c <(cat data.txt)"};
  // The words of the emulator, if there is one, come before the program. bash calls the first word
  // $0 and the rest "$@", so the script runs the same whether the program or the emulator comes
  // first.
  for (const std::string& word : target_runner()) bash_args.push_back(word);
  // After the emulator's words, and so $0 itself when there are none.
  bash_args.push_back(BITLOOM_BINARY);
  // The path for standard input is relative here, since the folder doesn't exist yet; the loop
  // completes it. host_program marks bash as a program of the machine itself, which the emulator
  // must not be put in front of.
  const Source sources[] = {
      {"standard input", {"-c", "-"}, {.stdin_path = "data.txt"}, "Reading: -"},
      {"process substitution", bash_args, {.binary = "/bin/bash", .host_program = true}, "Reading: /dev/fd/"},
      {"a FIFO", {"-c", "data.fifo"}, {}, "Reading: data.fifo", true},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.what);
    TempDir dir;
    write_file(dir.path / "data.txt", good_data);
    // A copy, because sources is const and the path depends on this pass's folder.
    RunOptions options = source.options;
    if (!options.stdin_path.empty()) options.stdin_path = (dir.path / options.stdin_path).string();
    // Stays -1 for the two sources that need no writer, and is then not waited for.
    pid_t feeder = -1;
    if (source.fifo) {
      ASSERT_EQ(::mkfifo((dir.path / "data.fifo").c_str(), 0600), 0);
      // The writer must be a process of its own: opening the FIFO would block this one before it
      // could start the program.
      feeder = ::fork();
      if (feeder == 0) {
        // Blocks until the program opens the FIFO for reading; closing it afterwards is the end of
        // the data for the program.
        write_file(dir.path / "data.fifo", good_data);
        ::_exit(0);
      }
    }
    const Outcome result = run_in(dir.path, source.args, options);
    // After the run, since the writer can finish only once the program has read. It is reaped here
    // so that no pass leaves a process behind.
    if (feeder > 0) ::waitpid(feeder, nullptr, 0);
    EXPECT_EQ(result.status, 0) << result.err;
    // substr takes no more than there is, so a report that is too short fails the comparison and
    // throws nothing.
    EXPECT_EQ(result.out.substr(0, source.reading.size()), source.reading);
    // The program was started in this folder without -o, hence the default name.
    EXPECT_EQ(read_file(dir.path / "quorvel.bin"), good_image);
  }
}

// The image goes through a FIFO as a stream when a reader waits on it.
TEST(BadInput, ImageIntoAFifo) {
  // The image leaves through a FIFO here, the other direction from the test above.
  TempDir dir;
  write_file(dir.path / "bitloom.ini", good_data);
  ASSERT_EQ(::mkfifo((dir.path / "rom.fifo").c_str(), 0600), 0);
  // Started before the program, as opening a FIFO for writing needs a reader.
  const pid_t reader = ::fork();
  if (reader == 0) {
    // Reads up to the end, which comes when the program closes the FIFO, so bytes too many are
    // noticed as well. The result goes back as the exit status: an assertion that failed in the
    // child would not be counted here.
    const std::string got = read_file(dir.path / "rom.fifo");
    ::_exit(got == good_image ? 0 : 1);
  }
  // Returns when the program has ended, by which time its writing end is closed and the reader can
  // finish.
  const Outcome result = run_in(dir.path, {"-o", "rom.fifo"});
  int status = 0;
  ::waitpid(reader, &status, 0);
  // Looked at apart from the reader's result, so that a failure shows which side it came from.
  EXPECT_EQ(result.status, 0) << result.err;
  // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first; a reader
  // ended by a signal fails here too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace bitloom
#endif  // _WIN32
