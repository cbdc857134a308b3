/*
 * Converts text between UTF-8 and UTF-16, brings paths into their long form, links Win32 handles
 * with C runtime descriptors and puts error codes into words. The functions share no state. Each
 * text conversion asks the system for the length first and fills a buffer of that size with a
 * second call. to_wide refuses malformed UTF-8, while console_text lets the system replace it.
 * error_words relies on errno_words where a code has an errno counterpart and on to_utf8 for the
 * system's own sentence.
 */
#include "files/windows_support.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace bitloom {

bool to_wide(std::string_view text, std::wstring* wide) {
  wide->clear();
  // MultiByteToWideChar fails on a length of 0, which would make an empty text look like invalid
  // UTF-8.
  if (text.empty()) return true;
  if (text.size() > INT_MAX) return false;
  const int size = static_cast<int>(text.size());
  const int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (count <= 0) return false;
  wide->resize(static_cast<std::size_t>(count));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide->data(), count) ==
         count;
}

std::string to_utf8(std::wstring_view wide) {
  // One UTF-16 unit takes at most three bytes in UTF-8 (a surrogate pair takes four for its two
  // units), so this limit keeps the byte count within an int.
  if (wide.empty() || wide.size() > INT_MAX / 3) return "";
  const int size = static_cast<int>(wide.size());
  const int count = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return "";
  std::string text(static_cast<std::size_t>(count), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), count, nullptr, nullptr);
  return text;
}

std::wstring long_path(const std::wstring& path) {
  if (path.empty()) return path;
  // The system's own reading of the path: the working folder put in front,
  // "." and ".." taken out, "/" made "\\".
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH, full.data(), nullptr);
  // With too small a buffer the call returns the size it needs, terminating null included: a full
  // path of 300 characters gives 301, and the second call then returns 300.
  if (length >= MAX_PATH) {
    full.resize(length);
    length = ::GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  }
  // Zero is a failure, and a length that still doesn't fit means the result grew between the
  // calls, for instance by a change of working folder. The path is then used as given.
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  if (full.starts_with(L"\\\\?\\")) return full;
  // A device keeps the name it was given, which every Windows opens.
  if (full.starts_with(L"\\\\.\\")) return path;
  // The two leading backslashes go: \\server\share becomes \\?\UNC\server\share.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring console_text(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return L"";
  const int size = static_cast<int>(text.size());
  const int count = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (count <= 0) return L"";
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), count);
  return wide;
}

bool writes_to_console(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console, so its success is the answer and the mode itself
  // goes unused.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

HANDLE handle_of(int fd) {
  // The runtime's check of a bad descriptor may end the program; ours doesn't.
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int descriptor_for(HANDLE handle, int flags) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  // On success the descriptor owns the handle and closes it. On failure nothing would, and the
  // caller has already given it away.
  if (fd < 0) ::CloseHandle(handle);
  return fd;
}

std::string errno_words(int error) { return std::strerror(error); }

std::string error_words(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
      return errno_words(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
      return errno_words(EACCES);
    // Another program's handle that shares no writing (or a locked range):
    // "Permission denied" would send the user to the file's access rules.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "it is open in another program";
    case ERROR_WRITE_PROTECT:
      return errno_words(EROFS);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return errno_words(ENOSPC);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return errno_words(EEXIST);
    case ERROR_INVALID_HANDLE:
      return errno_words(EBADF);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return errno_words(ENOMEM);
    case ERROR_FILENAME_EXCED_RANGE:
      return errno_words(ENAMETOOLONG);
    case ERROR_DIRECTORY:
      return errno_words(ENOTDIR);
    default:
      break;
  }
  // FormatMessageW allocates the buffer and stores its address here through the cast. On failure
  // the pointer stays null, which LocalFree accepts.
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words = length > 0 ? to_utf8(std::wstring_view(text, length)) : "";
  ::LocalFree(text);
  // The system's sentences end in ".\r\n"; a message line ends without them.
  while (!words.empty() &&
         (words.back() == '\n' || words.back() == '\r' || words.back() == '.' || words.back() == ' ')) {
    words.pop_back();
  }
  // A code the system has no text for still gets its number shown.
  return words.empty() ? "Windows error " + std::to_string(error) : words;
}

}  // namespace bitloom
