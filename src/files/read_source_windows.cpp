#include <algorithm>
#include <cerrno>

#include "files/read_source.h"
#include "files/windows_support.h"

namespace bitloom {

bool declared_size(int fd, std::uintmax_t* size) {
  LARGE_INTEGER bytes{};
  const HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK ||
      ::GetFileSizeEx(handle, &bytes) == 0) {
    return false;
  }
  *size = static_cast<std::uintmax_t>(bytes.QuadPart);
  return true;
}

// Reads the handle behind `fd` with ReadFile, so that no C runtime text mode
// can change a byte.
bool read_some(int fd, char* into, std::size_t wanted, std::size_t* got, std::string* err) {
  const HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    *err = errno_words(EBADF);
    return false;
  }
  DWORD n = 0;
  *got = 0;
  if (::ReadFile(handle, into, static_cast<DWORD>(std::min<std::size_t>(wanted, DWORD{1} << 30)), &n,
                 nullptr) == 0) {
    const DWORD error = ::GetLastError();
    // The writer of a pipe closing its end is the pipe's end of file.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return true;
    *err = error_words(error);
    return false;
  }
  *got = n;
  return true;
}

}  // namespace bitloom
