// The file layer: reading whole files, opening, identity, safe replacement.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "files/cleanup.h"

#include "files/open.h"
#include "files/read_all.h"
#include "files/read_source.h"
#include "files/replace_file.h"
#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;

// A handle for reading, through the file layer, which knows how to open
// files on each system.
UniqueFd open_to_read(const fs::path& path) {
  UniqueFd fd;
  std::string reason;
  EXPECT_TRUE(open_for_reading(path.string(), &fd, &reason)) << path << ": " << reason;
  return fd;
}

TEST(ReadAll, ReadsUpToTheLimitAndNoFurther) {
  struct Case {
    std::size_t size;
    ReadResult result;
  };
  const Case cases[] = {{0, ReadResult::whole},
                        {1, ReadResult::whole},
                        {2048, ReadResult::whole},
                        {2049, ReadResult::too_large},
                        {100000, ReadResult::too_large}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.size);
    TempDir dir;
    std::string content(row.size, 'x');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
    write_file(dir.path / "f", content);
    const UniqueFd fd = open_to_read(dir.path / "f");
    TextBuffer text;
    std::string reason;
    EXPECT_EQ(read_all(fd.fd, 2048, &text, &reason), row.result);
    // A file too large is refused by its size, before any of it is read.
    const bool whole = row.result == ReadResult::whole;
    EXPECT_EQ(text.view(), whole ? content : "");
    if (!whole) {
      char first = 0;
      std::size_t got = 0;
      EXPECT_TRUE(read_some(fd.fd, &first, 1, &got, &reason));
      EXPECT_EQ(std::string(&first, got), "a");
    }
  }
}

// A reader that stops at a small limit to tell what a file is goes on to a
// larger one without losing what it read: from a file measured too large
// (nothing read) and from a pipe (the limit and one byte read).
TEST(ReadAll, GoesOnToALargerLimit) {
  std::string content(5000, 'x');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  TempDir dir;
  write_file(dir.path / "f", content);
  std::vector<std::pair<const char*, UniqueFd>> sources;
  sources.emplace_back("a file", open_to_read(dir.path / "f"));
#ifndef _WIN32
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::close(ends[1]);
  sources.emplace_back("a pipe", UniqueFd(ends[0]));
#endif
  for (auto& [what, fd] : sources) {
    SCOPED_TRACE(what);
    TextBuffer text;
    std::string reason;
    EXPECT_EQ(read_all(fd.fd, 1000, &text, &reason), ReadResult::too_large);
    EXPECT_EQ(read_on(fd.fd, 4999, &text, &reason), ReadResult::too_large);
    EXPECT_EQ(text.view(), content.substr(0, text.size));
    EXPECT_EQ(read_on(fd.fd, 8000, &text, &reason), ReadResult::whole);
    EXPECT_EQ(text.view(), content);
  }
}

TEST(ReadAll, ReportsAReadFailure) {
  TextBuffer text;
  std::string reason;
  EXPECT_EQ(read_all(-1, 100, &text, &reason), ReadResult::failed);
  EXPECT_EQ(reason, "Bad file descriptor");
}

// A file past 2 or 4 GiB is measured truly on 32-bit systems too, where a
// 32-bit off_t can't say its size (EOVERFLOW) and a 32-bit size_t would wrap
// it. read_all sizes its buffer by it.
TEST(DeclaredSize, MeasuresFilesPast2And4GiB) {
  const std::uintmax_t gib = std::uintmax_t{1} << 30;
  for (const std::uintmax_t size : {2 * gib + 1, 4 * gib + 1}) {
    SCOPED_TRACE(size);
    TempDir dir;
    write_file(dir.path / "f", "");
    fs::resize_file(dir.path / "f", size);  // sparse: no disk space is taken
    const UniqueFd fd = open_to_read(dir.path / "f");
    std::uintmax_t declared = 0;
    EXPECT_TRUE(declared_size(fd.fd, &declared));
    EXPECT_EQ(declared, size);
  }
}

TEST(OpenForWriting, CreatesAMissingFileEmptyAndLeavesAnOldOneAlone) {
  TempDir dir;
  write_file(dir.path / "old.bin", "");
  OutputFile old_file;
  OutputFile new_file;
  std::string reason;
  ASSERT_TRUE(open_for_writing((dir.path / "old.bin").string(), &old_file, &reason)) << reason;
  ASSERT_TRUE(open_for_writing((dir.path / "new.bin").string(), &new_file, &reason)) << reason;
  EXPECT_EQ(read_file(dir.path / "old.bin"), "");
  EXPECT_EQ(read_file(dir.path / "new.bin"), "");
  // Letting go removes only the file that the opening made, even though
  // both are empty.
  drop_output(&old_file);
  drop_output(&new_file);
  EXPECT_TRUE(fs::exists(dir.path / "old.bin"));
  EXPECT_FALSE(fs::exists(dir.path / "new.bin"));
  OutputFile folder;
  EXPECT_FALSE(open_for_writing(dir.path.string(), &folder, &reason));
  EXPECT_EQ(reason, "Is a directory");
}

// A file that a start-up check made is removed only while it is still the
// empty file it made: not once it holds anything, and not when another file
// has taken its name.
TEST(OpenForWriting, DropsOnlyTheEmptyFileItMade) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> meanwhile;
    bool removed;
  };
  const Case cases[] = {
      {"untouched", [](const fs::path&) {}, true},
      {"written to", [](const fs::path& file) { write_file(file, "x"); }, false},
      {"replaced by another empty file",
       [](const fs::path& file) {
         // made before the old one goes, so it can't reuse its inode number
         write_file(file.string() + ".new", "");
         fs::rename(file.string() + ".new", file);
       },
       false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const fs::path file = dir.path / "made.bin";
    OutputFile out;
    std::string reason;
    ASSERT_TRUE(open_for_writing(file.string(), &out, &reason)) << reason;
    // Windows lets no other program rename over a file held open; the
    // handle lets go first there, and the watch alone must tell the files apart.
    if (on_windows) out.handle.reset();
    row.meanwhile(file);
    drop_output(&out);
    EXPECT_EQ(fs::exists(file), !row.removed);
  }
}

// A file that can't be watched would stay if the run were cut short, so
// the start-up check doesn't make it: not when every watch is taken, nor
// for a name longer than a watch can hold. (A handle too few for the
// watch's folder is a row of the catalogue, under ulimit -n.)
TEST(WatchFile, RefusesWhatItCannotWatchAndTheCheckKeepsNoFile) {
#ifdef _WIN32
  GTEST_SKIP() << "watches name their folder by an open handle on POSIX only";
#else
  TempDir dir;
  const UniqueFd folder(::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(folder.fd, 0);
  errno = 0;
  EXPECT_EQ(watch_file({folder.fd, std::string(256, 'n'), std::nullopt}), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);

  std::vector<int> held;
  for (int i = 0; i < 16; ++i) {
    const int watch = watch_file({folder.fd, "held" + std::to_string(i), std::nullopt});
    if (watch < 0) {
      EXPECT_EQ(errno, EMFILE);
      break;
    }
    held.push_back(watch);
  }
  ASSERT_FALSE(held.empty()) << "a watch left by another test in this process";
  EXPECT_LT(held.size(), 16u);
  const fs::path file = dir.path / "new.bin";
  OutputFile out;
  std::string reason;
  EXPECT_FALSE(open_for_writing(file.string(), &out, &reason));
  EXPECT_EQ(reason, "Too many open files");
  EXPECT_FALSE(fs::exists(file));

  // One watch free again: the file is made, watched, and goes when dropped.
  forget_file(&held.back());
  held.pop_back();
  ASSERT_TRUE(open_for_writing(file.string(), &out, &reason)) << reason;
  EXPECT_TRUE(fs::exists(file));
  drop_output(&out);
  EXPECT_FALSE(fs::exists(file));
  for (int& watch : held) forget_file(&watch);
#endif
}

TEST(SameFile, SeesThroughLinksAndSpellings) {
  if (on_windows) GTEST_SKIP() << "MinGW's std::filesystem makes no symlinks; SeesThroughHardLinks runs";
  TempDir dir;
  write_file(dir.path / "a", "a");
  write_file(dir.path / "b", "b");
  fs::create_symlink("a", dir.path / "link");
  const UniqueFd a = open_to_read(dir.path / "a");
  const UniqueFd b = open_to_read(dir.path / "b");
  const UniqueFd link = open_to_read(dir.path / "link");
  EXPECT_TRUE(same_file(a.fd, link.fd));
  EXPECT_FALSE(same_file(a.fd, b.fd));
  EXPECT_TRUE(names_file((dir.path / "." / "a").string(), a.fd));
  EXPECT_FALSE(names_file((dir.path / "missing").string(), a.fd));
}

// Two names of one file are one file on every system; two files with the
// same content are not. Windows tells them apart by volume and file index.
TEST(SameFile, SeesThroughHardLinks) {
  TempDir dir;
  write_file(dir.path / "a", "same");
  write_file(dir.path / "b", "same");
  fs::create_hard_link(dir.path / "a", dir.path / "hard");
  fs::create_directory(dir.path / "sub");
  const UniqueFd a = open_to_read(dir.path / "a");
  const UniqueFd b = open_to_read(dir.path / "b");
  const UniqueFd hard = open_to_read(dir.path / "hard");
  EXPECT_TRUE(same_file(a.fd, hard.fd));
  EXPECT_TRUE(same_file(a.fd, a.fd));
  EXPECT_FALSE(same_file(a.fd, b.fd));
  EXPECT_FALSE(same_file(a.fd, -1));
  struct Case {
    fs::path path;
    bool same;
  };
  const Case cases[] = {
      {dir.path / "a", true},  {dir.path / "hard", true}, {dir.path / "sub" / ".." / "a", true},
      {dir.path / "b", false}, {dir.path / "sub", false}, {dir.path / "missing", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.path.string());
    EXPECT_EQ(names_file(row.path.string(), a.fd), row.same);
  }
}

TEST(ReplaceFile, ReplacesALongerFileWithExactlyTheNewContent) {
  TempDir dir;
  const fs::path out = dir.path / "rom.bin";
  write_file(out, std::string(5000, 'x'));
  std::string err;
  ASSERT_TRUE(replace_file(out.string(), std::string(2048, '\xAB'), &err)) << err;
  EXPECT_EQ(read_file(out), std::string(2048, '\xAB'));
}

// The image keeps the permissions the user gave it, odd ones included, and
// a new file gets what the umask allows.
TEST(ReplaceFile, KeepsTheOldFilesPermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no permission bits or umask; ReplaceFileW keeps their attributes";
#else
  struct Case {
    bool exists;
    mode_t before;
    mode_t after;
  };
  // Put back however the test ends: the tests after it may share this
  // process (a gtest shard).
  struct MaskGuard {
    mode_t old_mask = ::umask(022);
    ~MaskGuard() { ::umask(old_mask); }
  } mask;
  const Case cases[] = {{true, 0604, 0604}, {true, 0640, 0640}, {true, 0666, 0666}, {false, 0, 0644}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.before);
    TempDir dir;
    const fs::path out = dir.path / "rom.bin";
    if (row.exists) {
      write_file(out, "old");
      ASSERT_EQ(::chmod(out.c_str(), row.before), 0);
    }
    std::string err;
    ASSERT_TRUE(replace_file(out.string(), "new", &err)) << err;
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, row.after);
    EXPECT_EQ(read_file(out), "new");
  }
#endif
}

// The run keeps the start-up check's handle on the image open while it
// replaces it; Windows refuses to rename over a file that is held open
// unless that handle lets go first.
TEST(ReplaceFile, ReplacesAFileItsCallerHoldsOpen) {
  TempDir dir;
  const fs::path out = dir.path / "rom.bin";
  write_file(out, "\xFF old image");
  OutputFile file;
  std::string err;
  ASSERT_TRUE(open_for_writing(out.string(), &file, &err)) << err;
  std::vector<std::string> lost;
  ASSERT_TRUE(replace_file(file, "new image", &err, &lost)) << err;
  EXPECT_EQ(lost, std::vector<std::string>{});
  EXPECT_EQ(read_file(out), "new image");
  file.handle.reset();
  EXPECT_EQ(read_file(out), "new image");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"rom.bin"});
}

// A device takes the bytes as they are; there is no file to rename over.
TEST(ReplaceFile, WritesADeviceDirectly) {
  const std::string device = on_windows ? "NUL" : "/dev/null";
  std::string err;
  EXPECT_TRUE(replace_file(device, std::string(2048, '\xAB'), &err)) << err;
  OutputFile file;
  ASSERT_TRUE(open_for_writing(device, &file, &err)) << err;
  std::vector<std::string> lost;
  EXPECT_TRUE(replace_file(file, std::string(2048, '\xAB'), &err, &lost)) << err;
}

TEST(ReplaceFile, ReportsWhyItCannotWrite) {
  TempDir dir;
  std::string err;
  EXPECT_FALSE(replace_file((dir.path / "no" / "rom.bin").string(), "x", &err));
  EXPECT_EQ(err, "No such file or directory");
}

}  // namespace
}  // namespace bitloom
