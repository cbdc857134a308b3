// A catalogue of hostile inputs and file-system states, run end to end. Each
// row says what the folder holds, how bitloom is started, what it must say,
// and what every file must hold afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>

#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;

// Bank1 Digit1 = (0x01,): mask 0xFE, bit 0 of item 0 at offset 1.
const std::string good_data = "[Main]\npack = bank1\n[Bank1]\nDigit1 = (0x01,)\n";
const std::string good_image = "\xFF\xFF" + std::string(2046, '\xFE');
const std::string old_image = std::string(2048, '\x5A');

enum class After { old_kept, new_image, absent, untouched };

struct Row {
  const char* what = "";
  std::function<void(const fs::path&)> setup{};  // runs in an empty folder
  std::vector<std::string> args{};
  int status = 0;
  std::string out{};  // a fragment stdout must hold
  std::string err{};  // a fragment stderr must hold
  After after = After::untouched;
  std::string image = "quorvel.bin";  // the file `after` speaks of
  bool link_stays = false;            // quorvel.bin is a link before and after
  bool unprivileged = false;          // permission bits must count
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;  // not under AddressSanitizer, which maps terabytes
  std::string stdin_text{};
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

constexpr fs::perms read_only_folder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec;

void with_data(const fs::path& dir, const std::string& data) { write_file(dir / "bitloom.ini", data); }

void with_old_image(const fs::path& dir) { write_file(dir / "quorvel.bin", old_image); }

// Opens the folder to the unprivileged user that the row runs as.
void open_to_all(const fs::path& dir) {
  fs::permissions(dir, fs::perms::all);
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::all);
  }
}

std::string chain(int depth) {
  std::string file = "[Main]\npack = bank1\n[Bank1]\nk0 = 0x01,\n";
  for (int i = 1; i <= depth; ++i) {
    file += "k" + std::to_string(i) + " = %(k" + std::to_string(i - 1) + ")s\n";
  }
  return file + "Digit1 = %(k" + std::to_string(depth) + ")s\n";
}

std::string bomb() {
  std::string file = "[Main]\npack = bank1\n[Bank1]\nk0 = 0x01,\n";
  for (int i = 1; i <= 30; ++i) {
    file += "k" + std::to_string(i) + " = ";
    for (int j = 0; j < 10; ++j) file += "%(k" + std::to_string(i - 1) + ")s";
    file += "\n";
  }
  return file + "Digit1 = %(k30)s\n";
}

// Two million keys in [Bank1]: about 21 MB of text, more than 64 MiB read.
std::string many_keys() {
  std::string file = "[Main]\npack = bank1\n[Bank1]\n";
  for (int i = 0; i < 2'000'000; ++i) file += "k" + std::to_string(i) + "=1\n";
  return file;
}

std::vector<Row> catalogue() {
  const auto data = [](std::string text) { return [text](const fs::path& dir) { with_data(dir, text); }; };
  const auto data_and_old = [](std::string text) {
    return [text](const fs::path& dir) {
      with_data(dir, text);
      with_old_image(dir);
    };
  };
  return {
      // --- where the image goes ---
      {.what = "output on /dev/full",
       .setup = data(good_data),
       .args = {"-o", "/dev/full"},
       .status = 1,
       .out = "Saving to /dev/full\nError: cannot write '/dev/full': No space left on device\n",
       .after = After::untouched},
      {.what = "output is a folder",
       .setup =
           [](const fs::path& dir) {
             with_data(dir, good_data);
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
             with_data(dir, good_data);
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
             with_data(dir, good_data);
             write_file(dir / "target.bin", old_image);
             fs::create_symlink("target.bin", dir / "quorvel.bin");
           },
       .status = 0,
       .after = After::new_image,
       .image = "target.bin",
       .link_stays = true},
      {.what = "symlink loop",
       .setup =
           [](const fs::path& dir) {
             with_data(dir, good_data);
             fs::create_symlink("b.bin", dir / "quorvel.bin");
             fs::create_symlink("quorvel.bin", dir / "b.bin");
           },
       .status = 2,
       .err = "can't open 'quorvel.bin': Too many levels of symbolic links",
       .after = After::untouched,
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
             with_data(dir, good_data);
             with_old_image(dir);
             open_to_all(dir);
             fs::permissions(dir / "quorvel.bin",
                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
           },
       .status = 2,
       .err = "can't open 'quorvel.bin': Permission denied",
       .after = After::old_kept,
       .unprivileged = true},
      {.what = "read-only folder, writable image file",
       .setup =
           [](const fs::path& dir) {
             with_data(dir, good_data);
             with_old_image(dir);
             open_to_all(dir);
             fs::permissions(dir, read_only_folder);
           },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true},
      {.what = "read-only folder, a longer image file written in place",
       .setup =
           [](const fs::path& dir) {
             with_data(dir, good_data);
             write_file(dir / "quorvel.bin", std::string(5000, '\x5A'));
             open_to_all(dir);
             fs::permissions(dir, read_only_folder);
           },
       .status = 0,
       .after = After::new_image,
       .unprivileged = true},
      {.what = "read-only folder, no image file",
       .setup =
           [](const fs::path& dir) {
             with_data(dir, good_data);
             open_to_all(dir);
             fs::permissions(dir, read_only_folder);
           },
       .status = 2,
       .err = "can't open 'quorvel.bin': Permission denied",
       .after = After::absent,
       .unprivileged = true},

      // --- what is read ---
      {.what = "LPC data file is a folder",
       .setup =
           [](const fs::path& dir) {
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
             with_data(dir, good_data);
             with_old_image(dir);
             open_to_all(dir);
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
             with_data(dir, "[Main]\npack = bank1\n[Bank1]\nDigit1 = " + items + "0x\n");
             with_old_image(dir);
           },
       .status = 1,
       .out = "Error: Bank1 Digit1 (line 4): '0x' is not a number\n",
       .after = After::old_kept},
      {.what = "a 10 MB line of items",
       .setup =
           [](const fs::path& dir) {
             std::string items;
             for (int i = 0; i < 2'500'000; ++i) items += "0x0,";
             with_data(dir, "[Main]\npack = bank1\n[Bank1]\nDigit1 = 0x01," + items + "\n");
           },
       .status = 0,
       .out = "   Bank1, Digit0 - 2500001 bytes\n",
       .err = "bitloom.ini:4:1: warning: Bank1 'Digit1' has 2500001 bytes; only the first 256 fit",
       .after = After::new_image},
      {.what = "invalid UTF-8",
       .setup = data_and_old("[Main]\npack = bank1 \xff\xfe\n[Bank1]\nDigit1 = (1, \xc3\xa9)\n"),
       .status = 1,
       .out = "Error: Bank1 Digit1 (line 4): '\\xC3\\xA9' is not a number\n",
       .after = After::old_kept},
      {.what = "an endless LPC data file",
       .setup = [](const fs::path& dir) { with_old_image(dir); },
       .args = {"-c", "/dev/full"},
       .status = 1,
       .out = "Error: cannot read '/dev/full': larger than 256 MiB; no LPC data file is that large\n",
       .after = After::old_kept},

      // --- substitution ---
      {.what = "substitution bomb",
       .setup = data_and_old(bomb()),
       .status = 1,
       .out = "Error: Bank1 Digit1 (line 35): substitution makes the value longer than 64 MiB\n",
       .after = After::old_kept},
      {.what = "10,000-deep reference chain",
       .setup = data(chain(10000)),
       .status = 0,
       .after = After::new_image},
      {.what = "1,000,000-deep reference chain",
       .setup = data(chain(1'000'000)),
       .status = 0,
       .after = After::new_image},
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
       .out = "Error: Bank1 Digit1 (line 4): %(digit1)s in 'Digit1' (line 4) leads back to itself\n",
       .after = After::old_kept},
      // --- repeats, also in sections that no run reads ---
      {.what = "a section given twice that no run reads",
       .setup = data_and_old("[Main]\npack = bank1\n[Notes]\na = 1\n[Bank1]\n[Notes]\n"),
       .status = 1,
       .out = "Reading: bitloom.ini\nError: section [Notes] given twice (lines 3 and 6)\n",
       .after = After::old_kept},
      {.what = "a key given twice in a section that no run reads",
       .setup = data_and_old("[Main]\npack = bank1\n[Notes]\na = 1\nA = 2\n[Bank1]\nDigit1 = (1,)\n"),
       .status = 1,
       .out = "Reading: bitloom.ini\nError: key 'A' in [Notes] given twice (lines 4 and 5)\n",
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

// Doesn't throw on a symlink loop, unlike the plain overload.
bool is_file(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// Temporary files are named ".<image>.XXXXXX"; none may be left behind.
std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.') found.push_back(name);
  }
  return found;
}

TEST(BadInput, Catalogue) {
  for (const Row& row : catalogue()) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    if (row.setup) row.setup(dir.path);
    RunOptions options;
    options.file_size_limit = row.file_size_limit;
    if (row.address_space_limit != RLIM_INFINITY && address_sanitizer) continue;
    options.address_space_limit = row.address_space_limit;
    // Root ignores permission bits, so those rows drop to an ordinary user.
    options.as_nobody = row.unprivileged && ::geteuid() == 0;
    if (!row.stdin_text.empty()) {
      write_file(dir.path / ".input", row.stdin_text);
      options.stdin_path = (dir.path / ".input").string();
    }
    const fs::path image = dir.path / row.image;
    const bool existed = fs::exists(fs::symlink_status(image));
    const std::string before = is_file(image) ? read_file(image) : "";

    const Outcome result = run_in(dir.path, row.args, options);

    EXPECT_EQ(result.status, row.status) << result.out << result.err;
    EXPECT_NE(result.out.find(row.out), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(row.err), std::string::npos) << result.err;
    switch (row.after) {
      case After::old_kept:
        EXPECT_EQ(read_file(image), before);
        break;
      case After::new_image:
        EXPECT_EQ(read_file(image), good_image);
        break;
      case After::absent:
        EXPECT_FALSE(fs::exists(image));
        break;
      case After::untouched:
        EXPECT_EQ(fs::exists(fs::symlink_status(image)), existed);
        if (is_file(image)) {
          EXPECT_EQ(read_file(image), before);
        }
        break;
    }
    EXPECT_EQ(leftovers(dir.path), std::vector<std::string>{});
    EXPECT_EQ(fs::is_symlink(dir.path / "quorvel.bin"), row.link_stays);
  }
}

// The LPC data file from wherever the shell can hand it over: standard
// input, bash process substitution, and a FIFO fed by another process. A
// pipe can be read only once, and each must pack exactly the data written.
TEST(BadInput, LpcDataFromEverySource) {
  struct Source {
    const char* what;
    std::vector<std::string> args;
    RunOptions options;
    std::string reading;  // the first report line
    bool fifo = false;
  };
  const Source sources[] = {
      {"standard input", {"-c", "-"}, {.stdin_path = "data.txt"}, "Reading: -"},
      {"process substitution",
       {"-c", "exec \"$0\" -c <(cat data.txt)", BITLOOM_BINARY},
       {.binary = "/bin/bash"},
       "Reading: /dev/fd/"},
      {"a FIFO", {"-c", "data.fifo"}, {}, "Reading: data.fifo", true},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.what);
    TempDir dir;
    write_file(dir.path / "data.txt", good_data);
    RunOptions options = source.options;
    if (!options.stdin_path.empty()) options.stdin_path = (dir.path / options.stdin_path).string();
    pid_t feeder = -1;
    if (source.fifo) {
      ASSERT_EQ(::mkfifo((dir.path / "data.fifo").c_str(), 0600), 0);
      feeder = ::fork();
      if (feeder == 0) {
        write_file(dir.path / "data.fifo", good_data);
        ::_exit(0);
      }
    }
    const Outcome result = run_in(dir.path, source.args, options);
    if (feeder > 0) ::waitpid(feeder, nullptr, 0);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, source.reading.size()), source.reading);
    EXPECT_EQ(read_file(dir.path / "quorvel.bin"), good_image);
  }
}

// The image goes through a FIFO as a stream when a reader waits on it.
TEST(BadInput, ImageIntoAFifo) {
  TempDir dir;
  write_file(dir.path / "bitloom.ini", good_data);
  ASSERT_EQ(::mkfifo((dir.path / "rom.fifo").c_str(), 0600), 0);
  const pid_t reader = ::fork();
  if (reader == 0) {
    const std::string got = read_file(dir.path / "rom.fifo");
    ::_exit(got == good_image ? 0 : 1);
  }
  const Outcome result = run_in(dir.path, {"-o", "rom.fifo"});
  int status = 0;
  ::waitpid(reader, &status, 0);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace bitloom
