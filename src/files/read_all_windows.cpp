#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>

#include "files/read_all.h"
#include "files/windows_support.h"

namespace bitloom {
namespace {

std::unique_ptr<char[]> allocate_text(std::size_t size) {
  return std::unique_ptr<char[]>(new (std::nothrow) char[std::max<std::size_t>(size, 1)]);
}

// The size of a file on disk; nothing for a pipe, console or device.
bool disk_file_size(HANDLE handle, std::uintmax_t* size) {
  LARGE_INTEGER bytes{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || ::GetFileSizeEx(handle, &bytes) == 0) return false;
  *size = static_cast<std::uintmax_t>(bytes.QuadPart);
  return true;
}

}  // namespace

// Reads the handle behind `fd` with ReadFile, so that no C runtime text mode
// can change a byte; otherwise the same steps as on POSIX.
bool read_all(int fd, std::size_t limit, TextBuffer* out, bool* too_large, std::string* reason) {
  *too_large = false;
  const HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    *reason = errno_words(EBADF);
    return false;
  }
  // A file says how big it is; a pipe is read in growing steps.
  std::size_t capacity = std::min<std::size_t>(std::size_t{1} << 16, limit + 1);
  std::uintmax_t file_size = 0;
  if (disk_file_size(handle, &file_size) && file_size > 0) {
    // + 1 to see the end in one read, and to see a file that is too large.
    capacity = static_cast<std::size_t>(std::min<std::uintmax_t>(file_size, limit)) + 1;
  }
  std::unique_ptr<char[]> text = allocate_text(capacity);
  std::size_t size = 0;
  for (;;) {
    if (size == capacity) {
      // One byte over the limit is enough to know the file is too large.
      if (capacity > limit) {
        *too_large = true;
        return false;
      }
      capacity = std::min(capacity * 2, limit + 1);
      std::unique_ptr<char[]> bigger = text ? allocate_text(capacity) : nullptr;
      if (bigger) std::copy_n(text.get(), size, bigger.get());
      text = std::move(bigger);
    }
    if (!text) {
      *reason = errno_words(ENOMEM);
      return false;
    }
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(capacity - size, DWORD{1} << 30));
    DWORD got = 0;
    if (::ReadFile(handle, text.get() + size, wanted, &got, nullptr) == 0) {
      const DWORD error = ::GetLastError();
      // The writer of a pipe closing its end is the pipe's end of file.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      *reason = error_words(error);
      return false;
    }
    if (got == 0) break;
    size += got;
  }
  out->data = std::move(text);
  out->size = size;
  return true;
}

}  // namespace bitloom
