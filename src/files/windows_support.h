// What the Windows file layer shares: UTF-8 and UTF-16 text, handles behind
// C runtime descriptors, and the words for a system error.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace bitloom {

/// `text` in UTF-16; false when it is no valid UTF-8.
bool to_wide(std::string_view text, std::wstring* wide);

/// `path` as an absolute path in the form `\\?\C:\...` (`\\?\UNC\...` for a
/// share), which the system takes past 260 characters even where long paths
/// aren't enabled. A device (NUL, COM1, or aux.txt where that is one) is
/// returned as it is.
std::wstring long_path(const std::wstring& path);

/// `wide` in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view wide);

/// UTF-8 `text` in UTF-16 for the console; a byte that is no UTF-8 becomes
/// U+FFFD, so that the rest still shows.
std::wstring console_text(std::string_view text);

/// True when `handle` is a console, which takes text as UTF-16
/// (WriteConsoleW); false for a file, a pipe or the null device.
bool writes_to_console(HANDLE handle);

/// The Win32 handle behind a C runtime descriptor, or INVALID_HANDLE_VALUE.
HANDLE handle_of(int fd);

/// A C runtime descriptor that owns `handle`, or -1 (the handle is then closed).
int descriptor_for(HANDLE handle, int flags);

/// A Win32 error code in the words the C runtime uses for its errno, so
/// that a message reads as it does on POSIX ("No such file or directory");
/// a file another program holds open says so; codes with no errno keep the
/// system's own text.
std::string error_words(DWORD error);

/// The C runtime's words for an errno value.
std::string errno_words(int error);

}  // namespace bitloom
