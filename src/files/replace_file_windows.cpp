#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "files/cleanup.h"
#include "files/existing_output.h"
#include "files/replace_file.h"
#include "files/temporary_name.h"
#include "files/windows_support.h"

namespace bitloom {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool write_all(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (::WriteFile(handle, bytes.data(), chunk, &written, nullptr) == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// What a path names before it is replaced.
struct Target {
  bool exists = false;
  bool on_disk = true;  ///< false for a device (NUL, COM1, a console) or a pipe
  bool folder = false;
  DWORD links = 1;  ///< names the file has
  std::wstring path;
};

Target look_at(const std::wstring& path) {
  Target target;
  target.path = path;
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return target;
  target.exists = true;
  target.on_disk = ::GetFileType(handle) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION info{};
  if (target.on_disk && ::GetFileInformationByHandle(handle, &info) != 0) {
    target.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    target.links = info.nNumberOfLinks;
  }
  ::CloseHandle(handle);
  return target;
}

// Devices and pipes can't be replaced by renaming; they get the bytes as
// they are, with every error still checked.
bool write_direct(const std::wstring& path, int kept_fd, std::string_view content, std::string* err) {
  HANDLE handle = handle_of(kept_fd);
  const bool opened = handle == INVALID_HANDLE_VALUE;
  if (opened) {
    handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  const bool ok = handle != INVALID_HANDLE_VALUE && write_all(handle, content);
  const DWORD error = ::GetLastError();
  if (opened && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  if (!ok) *err = error_words(error);
  return ok;
}

// Where replacing would lose something (another hard link would keep the
// old image) or the folder takes no new file: overwrite in place, the old
// bytes kept to be written back when that fails. A power cut half-way can
// still leave a mix, which is why it is not the first choice.
bool write_in_place(const std::wstring& path, std::string_view content, std::string* err) {
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *err = error_words(::GetLastError());
    return false;
  }
  // The old bytes, all of them, to be written back if writing fails.
  std::string old;
  bool read = true;
  for (;;) {
    char chunk[64 * 1024];
    DWORD got = 0;
    read = ::ReadFile(handle, chunk, sizeof chunk, &got, nullptr) != 0;
    if (!read || got == 0) break;
    old.append(chunk, got);
  }
  const auto put = [&](std::string_view bytes) {
    LARGE_INTEGER start{};
    return ::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) != 0 && write_all(handle, bytes) &&
           ::SetEndOfFile(handle) != 0 && ::FlushFileBuffers(handle) != 0;
  };
  const bool ok = read && put(content);
  const DWORD error = ::GetLastError();
  if (!ok && read) put(old);
  if (::CloseHandle(handle) == 0 && ok) {
    *err = error_words(::GetLastError());
    return false;
  }
  if (!ok) *err = error_words(error);
  return ok;
}

// False when another program holds the file open without sharing its
// deletion: nothing can then be renamed over it, though it may be written.
bool can_be_replaced(const std::wstring& path) {
  const HANDLE handle = ::CreateFileW(path.c_str(), DELETE, share_all, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_SHARING_VIOLATION;
  ::CloseHandle(handle);
  return true;
}

// The handle the start-up check keeps on the image would stop Windows from
// renaming a new file over it; point that descriptor at NUL instead, so the
// owner still closes a valid descriptor later.
void release(int kept_fd) {
  if (kept_fd < 0) return;
  const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING, 0, nullptr);
  if (nul == INVALID_HANDLE_VALUE) return;
  const int nul_fd = descriptor_for(nul, _O_WRONLY | _O_BINARY);
  if (nul_fd < 0) return;
  ::_dup2(nul_fd, kept_fd);
  ::_close(nul_fd);
}

}  // namespace

bool replace_file(const OutputFile& out, std::string_view content, std::string* err,
                  std::vector<std::string>* lost, const std::string* seen) {
  // Windows keeps no set-ID bits or capabilities that a write could take.
  (void)lost;
  if (!still_leads_to(out, err)) return false;
  if (seen != nullptr && !still_holds(out, *seen, err)) return false;
  const Place& place = out.place;
  const int kept_fd = out.handle.fd;
  // On Windows a place is a whole path (see find_place in open_windows.cpp).
  std::wstring wide;
  if (!to_wide(place.name, &wide)) {
    *err = errno_words(EINVAL);
    return false;
  }
  const Target target = look_at(wide);
  if (target.exists && !target.on_disk) return write_direct(wide, kept_fd, content, err);
  if (target.folder) {
    *err = errno_words(EISDIR);
    return false;
  }

  // Renaming a new file over one with another name would leave that name
  // with the old image; one that another program holds open, sharing its
  // writing but not its deletion, can't be renamed over at all.
  if (target.exists && (target.links > 1 || !can_be_replaced(target.path))) {
    return write_in_place(target.path, content, err);
  }

  // Write a temporary file beside the target, flush it to the disk and
  // rename it over the target, so the file never holds anything but its
  // old or its new content.
  const std::size_t cut = target.path.find_last_of(L"/\\:");
  const std::wstring folder = cut == std::wstring::npos ? L"" : target.path.substr(0, cut + 1);
  std::wstring temp;
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  int watch = -1;
  for (unsigned attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    // Short, as on POSIX, so that an image name of any length still works.
    std::wstring name;
    to_wide(temporary_name(attempt), &name);
    temp = folder + name;
    // Making the temporary file and watching it are one step to the console
    // handler, so that Ctrl-C never leaves it behind.
    const SignalsHeld held;
    handle =
        ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    if (handle != INVALID_HANDLE_VALUE) watch = watch_file({-1, to_utf8(temp), std::nullopt});
  }
  if (handle != INVALID_HANDLE_VALUE && watch < 0) {
    // Unwatched, it would stay if the program ended early: it goes now.
    const int unwatched = errno;
    ::CloseHandle(handle);
    *err = errno_words(unwatched);
    if (::DeleteFileW(temp.c_str()) == 0) {
      *err += "; the temporary file '" + to_utf8(temp) + "' stays: " + error_words(::GetLastError());
    }
    return false;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    if (target.exists && (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)) {
      return write_in_place(target.path, content, err);
    }
    *err = error_words(error);
    return false;
  }
  bool ok = write_all(handle, content) && ::FlushFileBuffers(handle) != 0;
  error = ok ? ERROR_SUCCESS : ::GetLastError();
  if (::CloseHandle(handle) == 0 && ok) {
    ok = false;
    error = ::GetLastError();
  }
  // The last look before the rename: an edit made meanwhile is kept.
  if (ok && seen != nullptr && !still_holds(out, *seen, err)) {
    remove_watched_file(&watch);
    ::DeleteFileW(temp.c_str());
    return false;
  }
  if (ok) {
    release(kept_fd);
    // ReplaceFileW keeps the old file's attributes and access rules, as the
    // POSIX side keeps its owner, mode and ACL; it needs an old file to
    // replace.
    const SignalsHeld held;
    ok = target.exists && ::ReplaceFileW(target.path.c_str(), temp.c_str(), nullptr,
                                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    ok = ok || ::MoveFileExW(temp.c_str(), target.path.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    error = ::GetLastError();
    if (ok) forget_file(&watch);
  }
  if (!ok) {
    remove_watched_file(&watch);
    ::DeleteFileW(temp.c_str());  // also when no watch was free
    // Another program opened the image, without sharing its deletion,
    // after it was looked at above.
    if (target.exists && error == ERROR_SHARING_VIOLATION) return write_in_place(target.path, content, err);
    *err = error_words(error);
    return false;
  }
  return true;
}

}  // namespace bitloom
