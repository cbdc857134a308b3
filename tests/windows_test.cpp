// What only Windows has: other programs' sharing modes, pipes that break,
// devices behind file names, the console and its control events. Built
// into the Windows test program only.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "files/open.h"
#include "files/standard_output.h"
#include "files/windows_support.h"
#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;

constexpr const char* usage = "usage: bitloom [-h] [-c [CONFIG]] [-o [OUTPUT]]\n";
// Bank1 Digit1 = (0x01,): bit 0 of item 0 at offset 1, the other lanes 1.
const std::string good_data = "[Main]\npack = bank1\n[Bank1]\nDigit1 = (0x01,)\n";
const std::string good_image = "\xFF\xFF" + std::string(2046, '\xFE');

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Another program holds a file open with the sharing it allows others.
// Denying write sharing keeps bitloom out; denying only delete sharing
// leaves writing in place, as a refused rename does on POSIX.
TEST(WindowsFiles, FileOpenInAnotherProgram) {
  struct Case {
    const char* name;
    const char* held;
    DWORD sharing;
    int status;
    std::string err;
    std::string image;  ///< quorvel.bin afterwards
  };
  const Case cases[] = {
      {"data file shared with no one", "bitloom.ini", 0, 2,
       std::string(usage) +
           "bitloom: error: argument -c/--config: can't open 'bitloom.ini': it is open in another program\n",
       "\xFF old image"},
      {"image shared for reading only", "quorvel.bin", FILE_SHARE_READ, 2,
       std::string(usage) +
           "bitloom: error: argument -o/--output: can't open 'quorvel.bin': it is open in another program\n",
       "\xFF old image"},
      {"image shared for reading and writing, not deleting", "quorvel.bin",
       FILE_SHARE_READ | FILE_SHARE_WRITE, 0, "", good_image},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    write_file(dir.path / "bitloom.ini", good_data);
    write_file(dir.path / "quorvel.bin", "\xFF old image");
    const HANDLE holder = ::CreateFileW((dir.path / row.held).c_str(), GENERIC_READ, row.sharing, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const Outcome result = run_in(dir.path, {});
    ::CloseHandle(holder);
    EXPECT_EQ(result.status, row.status) << result.out;
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(read_file(dir.path / "quorvel.bin"), row.image);
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"bitloom.ini", "quorvel.bin"}));
  }
}

// The image and its temporary file are named in the long form, which the
// system takes past 260 characters; a device keeps its name.
TEST(WindowsFiles, LongPathForm) {
  wchar_t here[MAX_PATH];
  const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, here);
  ASSERT_GT(length, 0u);
  std::wstring cwd(here, length);
  if (cwd.back() != L'\\') cwd += L'\\';
  struct Case {
    std::wstring path;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"C:\\rom\\a.bin", L"\\\\?\\C:\\rom\\a.bin"},
      {L"C:/rom/./old/../a.bin", L"\\\\?\\C:\\rom\\a.bin"},
      {L"\\\\server\\share\\a.bin", L"\\\\?\\UNC\\server\\share\\a.bin"},
      {L"\\\\?\\C:\\rom\\a.bin", L"\\\\?\\C:\\rom\\a.bin"},
      {L"a.bin", L"\\\\?\\" + cwd + L"a.bin"},
      {L"NUL", L"NUL"},
      {L"COM1", L"COM1"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(to_utf8(row.path));
    EXPECT_EQ(long_path(row.path), row.expected);
  }
}

// An image path a little under 260 characters: the temporary file's longer
// name beside it goes past the limit.
TEST(WindowsFiles, ImagePathNearTheLimit) {
  TempDir dir;
  write_file(dir.path / "bitloom.ini", good_data);
  std::wstring base = dir.path.wstring();
  std::string relative;
  // Folders until the image's whole path is 255 characters.
  while (base.size() + 1 + relative.size() + 5 < 255 - 10) relative += std::string(8, 'd') + "\\";
  relative += std::string(255 - base.size() - 1 - relative.size() - 4, 'i') + ".bin";
  ASSERT_EQ(base.size() + 1 + relative.size(), 255u);
  std::wstring folder = L"\\\\?\\" + base;
  for (std::size_t at = 0, next; (next = relative.find('\\', at)) != std::string::npos; at = next + 1) {
    folder += L"\\" + std::wstring(relative.begin() + static_cast<std::ptrdiff_t>(at),
                                   relative.begin() + static_cast<std::ptrdiff_t>(next));
    ASSERT_NE(::CreateDirectoryW(folder.c_str(), nullptr), 0);
  }
  const Outcome result = run_in(dir.path, {"-o", relative});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  std::wstring image(relative.begin(), relative.end());
  const HANDLE handle = ::CreateFileW((L"\\\\?\\" + base + L"\\" + image).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  char bytes[4096];
  DWORD got = 0;
  ::ReadFile(handle, bytes, sizeof bytes, &got, nullptr);
  ::CloseHandle(handle);
  EXPECT_EQ(std::string(bytes, got), good_image);
  // The folder is too deep for std::filesystem to remove.
  ::DeleteFileW((L"\\\\?\\" + base + L"\\" + image).c_str());
  while (folder.size() > 4 + base.size()) {
    ::RemoveDirectoryW(folder.c_str());
    folder.resize(folder.find_last_of(L'\\'));
  }
}

// A standard output nobody reads fails every program the same way, with the
// words POSIX gives EPIPE.
TEST(WindowsFiles, BrokenStandardOutput) {
  struct Case {
    std::string binary;
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {BITLOOM_BINARY, {}, "bitloom: cannot write the report: Broken pipe\n"},
      {BITLOOM_BINARY, {"-h"}, "bitloom: cannot write the help screen: Broken pipe\n"},
      {BITLOOM_UNPACK_BINARY,
       {"-i", "quorvel.bin", "-p", "bank1"},
       "bitloom-unpack: error: cannot write to standard output: Broken pipe\n"},
      {BITLOOM_CMP_BINARY, {"quorvel.bin"}, "bitloom-cmp: cannot write the comparison: Broken pipe\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.err);
    TempDir dir;
    write_file(dir.path / "bitloom.ini", good_data);
    write_file(dir.path / "quorvel.bin", good_image);
    const Outcome result = run_in(dir.path, row.args, {.binary = row.binary, .stdout_broken = true});
    EXPECT_EQ(result.status, row.binary == BITLOOM_CMP_BINARY ? 2 : 1);
    EXPECT_EQ(result.err, row.err);
  }
}

// Names such as aux.txt and nul.bin lead to devices on wine and on Windows
// before 11, to plain files on Windows 11: the handle decides, not the name.
// A bad item stops each run before anything is written, so that no byte
// goes out to a serial port; the start-up check has spoken by then.
TEST(WindowsFiles, ImageOnADevice) {
  for (const std::string name : {"aux.txt", "nul.bin"}) {
    SCOPED_TRACE(name);
    std::wstring wide;
    ASSERT_TRUE(to_wide(name, &wide));
    TempDir dir;
    const HANDLE probe =
        ::CreateFileW((dir.path / wide).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    const bool device = probe != INVALID_HANDLE_VALUE && ::GetFileType(probe) == FILE_TYPE_CHAR;
    if (probe != INVALID_HANDLE_VALUE) ::CloseHandle(probe);
    write_file(dir.path / "bitloom.ini", "[Main]\npack = bank1\n[Bank1]\nDigit1 = (zz,)\n");
    const Outcome result = run_in(dir.path, {"-o", name});
    EXPECT_EQ(result.status, 1);
    // The null device takes anything and keeps nothing, as asked: no word.
    const std::string warning =
        "bitloom: warning: '" + name + "' is a device, not a file; nothing is saved as a file\n";
    EXPECT_EQ(result.err.substr(0, warning.size()) == warning, device && name == "aux.txt") << result.err;
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"bitloom.ini"}));
  }
  TempDir dir;
  write_file(dir.path / "bitloom.ini", good_data);
  const Outcome result = run_in(dir.path, {"-o", "NUL"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

// The console is never the image's file, whether the program has one (the
// handle shows it) or not (its name fails to open, and is still named so).
TEST(WindowsFiles, ImageOnTheConsole) {
  for (const std::string name : {"CON", "con.bin", "CONOUT$"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    write_file(dir.path / "bitloom.ini", good_data);
    const Outcome result = run_in(dir.path, {"-o", name});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("argument -o/--output: '" + name +
                              "' is the console, which carries the report; can't write the image to it\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"bitloom.ini"}));
  }
}

// The choice of how text reaches a standard stream: a console gets it as
// UTF-16 (WriteConsoleW), so its code page doesn't matter; a file, a pipe
// or the null device get the UTF-8 bytes.
TEST(WindowsConsole, ByteStreamsGetTheBytes) {
  TempDir dir;
  const HANDLE file = ::CreateFileW((dir.path / "out.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE reader = INVALID_HANDLE_VALUE;
  HANDLE writer = INVALID_HANDLE_VALUE;
  ASSERT_NE(::CreatePipe(&reader, &writer, nullptr, 0), 0);
  const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(writes_to_console(file));
  EXPECT_FALSE(writes_to_console(writer));
  EXPECT_FALSE(writes_to_console(nul));
  EXPECT_FALSE(writes_to_console(INVALID_HANDLE_VALUE));
  for (HANDLE handle : {file, reader, writer, nul}) ::CloseHandle(handle);
}

TEST(WindowsConsole, AConsoleGetsUtf16) {
  const HANDLE console =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || ::GetConsoleMode(console, &mode) == 0) {
    if (console != INVALID_HANDLE_VALUE) ::CloseHandle(console);
    GTEST_SKIP() << "no console here (wine gives none to a program on pipes); "
                    "tests/windows_console_check.sh runs the programs in one under a pty";
  }
  EXPECT_TRUE(writes_to_console(console));
  ::CloseHandle(console);
}

// UTF-8 as the console gets it, in UTF-16 code units worked out by hand:
// two- and three-byte letters, a four-byte one as a surrogate pair, and a
// byte that is no UTF-8 as U+FFFD.
TEST(WindowsConsole, TurnsUtf8IntoUtf16) {
  struct Case {
    std::string utf8;
    std::wstring utf16;
  };
  const Case cases[] = {
      {"\xC3\x9C"
       "berpr\xC3\xBC"
       "fung \xC3\xBC.ini\n",
       {0x00DC, 'b', 'e', 'r', 'p', 'r', 0x00FC, 'f', 'u', 'n', 'g', ' ', 0x00FC, '.', 'i', 'n', 'i', '\n'}},
      {"\xE2\x82\xAC\xF0\x9F\x93\x80", {0x20AC, 0xD83D, 0xDCC0}},
      {"a\xFF"
       "b",
       {'a', 0xFFFD, 'b'}},
      {"", {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.utf8);
    EXPECT_EQ(console_text(row.utf8), row.utf16);
  }
}

// Ctrl-Break, like Ctrl-C and closing the console, cleans up and ends the
// program with STATUS_CONTROL_C_EXIT. The child waits on a pipe for its LPC
// data after the start-up check made quorvel.bin.
TEST(WindowsConsole, CtrlBreakCleansUpAndEndsWithItsStatus) {
  TempDir dir;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reader = INVALID_HANDLE_VALUE;
  HANDLE writer = INVALID_HANDLE_VALUE;
  ASSERT_NE(::CreatePipe(&reader, &writer, &inherit, 0), 0);
  ::SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0);
  const HANDLE out = inheritable(dir.path / "stdout", GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(start_child(utf8_path(BITLOOM_BINARY), L"bitloom -c - -o quorvel.bin", dir.path, reader, out,
                          out, CREATE_NEW_PROCESS_GROUP, &process));
  ::CloseHandle(reader);
  ::CloseHandle(out);
  for (int i = 0; i < 1000 && !fs::exists(dir.path / "quorvel.bin"); ++i) ::Sleep(10);
  const bool made = fs::exists(dir.path / "quorvel.bin");
  const BOOL sent = ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId);
  const DWORD why = ::GetLastError();
  const bool ended = sent != 0 && ::WaitForSingleObject(process.hProcess, 10'000) == WAIT_OBJECT_0;
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  if (!ended) ::TerminateProcess(process.hProcess, 1);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(writer);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ASSERT_TRUE(made);
  if (sent == 0) {
    GTEST_SKIP() << "GenerateConsoleCtrlEvent can't deliver Ctrl-Break here (error " << why
                 << "; wine 8 refuses it to a program without a console of its own); "
                    "tests/windows_console_check.sh sends Ctrl-C under a pty";
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(status, 0xC000013Au);
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"stdout"}));
}

}  // namespace
}  // namespace bitloom
