#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>

#include "files/cleanup.h"
#include "files/open.h"
#include "files/windows_support.h"

namespace bitloom {
namespace {

// Every handle lets others read, write and delete or rename the file: the
// image is replaced by renaming a new file over it while the start-up
// check's handle is still open.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool is_folder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens `path` with CreateFileW and hands the handle over as a C runtime
// descriptor, so that the rest of bitloom keeps one handle type. A folder
// can't be opened this way; it is named as such, as on POSIX.
bool open_path(const std::string& path, DWORD access, DWORD disposition, int flags, UniqueFd* fd,
               std::string* err, bool* created = nullptr) {
  std::wstring given;
  if (!to_wide(path, &given)) {
    *err = errno_words(EINVAL);
    return false;
  }
  const std::wstring wide = long_path(given);
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), access, share_all, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    *err = error == ERROR_ACCESS_DENIED && is_folder(wide) ? errno_words(EISDIR) : error_words(error);
    return false;
  }
  // OPEN_ALWAYS says so when the file was there already.
  if (created != nullptr) *created = disposition == OPEN_ALWAYS && ::GetLastError() != ERROR_ALREADY_EXISTS;
  // Windows refuses to write to a read-only file; say so even where the
  // system would let this process do it (wine run as root does).
  BY_HANDLE_FILE_INFORMATION info{};
  if ((access & GENERIC_WRITE) != 0 && ::GetFileInformationByHandle(handle, &info) != 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    ::CloseHandle(handle);
    *err = errno_words(EACCES);
    return false;
  }
  const int number = descriptor_for(handle, flags | _O_BINARY | _O_NOINHERIT);
  if (number < 0) {
    *err = errno_words(EMFILE);
    return false;
  }
  *fd = UniqueFd(number);
  return true;
}

// The identity of the file behind a handle: its volume and its index on it.
bool identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, info) != 0;
}

bool same_identity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool open_for_reading(const std::string& path, UniqueFd* fd, std::string* err) {
  if (path == standard_stream_name) {
    // The handle is kept: a pipe can't be opened a second time without
    // losing what was written to it.
    const int number = ::_dup(0);
    if (number < 0) {
      *err = errno_words(errno);
      return false;
    }
    ::_setmode(number, _O_BINARY);
    *fd = UniqueFd(number);
    return true;
  }
  return open_path(path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY, fd, err);
}

// Windows has no calls relative to an open folder, so a place is the path
// itself: `folder` stays -1 and `name` is the whole path in its `\\?\` form,
// or the file a link leads to when the path is a link. The temporary file
// beside it is named in the same form, so that its longer name can't take
// the path past 260 characters.
bool find_place(const std::string& path, Place* place, std::string* err) {
  std::wstring given;
  if (!to_wide(path, &given)) {
    *err = errno_words(EINVAL);
    return false;
  }
  const std::wstring wide = long_path(given);
  place->folder = UniqueFd();
  place->name = to_utf8(wide);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  // A link: the handle is opened through it, so it knows the file's path.
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return true;  // a dangling link is replaced as it is
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(handle, resolved.data(), MAX_PATH, FILE_NAME_NORMALIZED);
  if (length >= MAX_PATH) {
    resolved.resize(length);
    length = ::GetFinalPathNameByHandleW(handle, resolved.data(), length, FILE_NAME_NORMALIZED);
  }
  ::CloseHandle(handle);
  if (length > 0 && length < resolved.size()) place->name = to_utf8(resolved.substr(0, length));
  return true;
}

bool open_for_writing(const std::string& path, OutputFile* out, std::string* err) {
  OutputFile opened;
  opened.path = path;
  bool created = false;
  {
    // Making the file and watching it are one step to the console handler.
    const SignalsHeld held;
    if (!open_path(path, GENERIC_WRITE, OPEN_ALWAYS, _O_WRONLY, &opened.handle, err, &created)) return false;
    if (!find_place(path, &opened.place, err)) return false;
    BY_HANDLE_FILE_INFORMATION made{};
    std::string unwatched;
    if (created && !identity(handle_of(opened.handle.fd), &made)) {
      unwatched = error_words(::GetLastError());
    } else if (created) {
      opened.watch =
          watch_file({-1, opened.place.name,
                      FileIdentity{made.dwVolumeSerialNumber,
                                   (std::uint64_t{made.nFileIndexHigh} << 32) | made.nFileIndexLow}});
      if (opened.watch < 0) unwatched = errno_words(errno);
    }
    if (!unwatched.empty()) {
      // Unwatched, it would stay if the program ended early: it goes now.
      opened.handle.reset();
      *err = unwatched;
      std::wstring wide;
      if (to_wide(opened.place.name, &wide) && ::DeleteFileW(long_path(wide).c_str()) == 0) {
        *err += "; the empty file made for it stays: " + error_words(::GetLastError());
      }
      return false;
    }
  }
  *out = std::move(opened);
  return true;
}

namespace {

// The type of device the system's driver gives for `handle`: the one way
// to tell the null device from a serial port, and a console opened for
// writing alone (as the start-up check opens the image), which
// GetConsoleMode can't query. Looked up at run time, so that the programs
// need no import library beyond kernel32. False where it can't be told.
bool device_type(HANDLE handle, ULONG* type) {
  struct IoStatus {
    void* status;
    ULONG_PTR information;
  };
  struct DeviceInformation {
    ULONG type;
    ULONG characteristics;
  };
  using Query = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
  constexpr int device_information_class = 4;  // FileFsDeviceInformation
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const FARPROC found = ntdll == nullptr ? nullptr : ::GetProcAddress(ntdll, "NtQueryVolumeInformationFile");
  if (found == nullptr) return false;
  const Query query = reinterpret_cast<Query>(reinterpret_cast<void (*)()>(found));
  IoStatus io{};
  DeviceInformation device{};
  if (query(handle, &io, &device, sizeof device, device_information_class) < 0) return false;
  *type = device.type;
  return true;
}

}  // namespace

DeviceKind device_kind(int fd) {
  constexpr ULONG null_device_type = 0x15;     // FILE_DEVICE_NULL
  constexpr ULONG console_device_type = 0x50;  // FILE_DEVICE_CONSOLE
  const HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_CHAR) return DeviceKind::none;
  if (writes_to_console(handle)) return DeviceKind::console;
  ULONG type = 0;
  // A device that can't be told is taken for the null device: no warning
  // is better than a false one.
  if (!device_type(handle, &type)) return DeviceKind::null_device;
  if (type == console_device_type) return DeviceKind::console;
  return type == null_device_type ? DeviceKind::null_device : DeviceKind::other;
}

void drop_output(OutputFile* out) {
  // Closed first: the file goes at once, not when the handle closes.
  out->handle.reset();
  remove_watched_file(&out->watch);
}

bool same_file(int a, int b) {
  BY_HANDLE_FILE_INFORMATION info_a{};
  BY_HANDLE_FILE_INFORMATION info_b{};
  return identity(handle_of(a), &info_a) && identity(handle_of(b), &info_b) && same_identity(info_a, info_b);
}

bool still_leads_to(const OutputFile& out, std::string* err) {
  // A device such as NUL or COM1 has no identity to compare.
  if (::GetFileType(handle_of(out.handle.fd)) != FILE_TYPE_DISK) return true;
  if (names_file(out.path, out.handle.fd)) return true;
  *err = moved_away;
  return false;
}

// Windows has no folder-relative names, no sticky folders and no /proc; a
// console or NUL has no file identity, so only a file can be standard
// output here.
bool is_standard_output(int fd) { return same_file(fd, 1); }

bool is_standard_error(int fd) { return same_file(fd, 2); }

namespace {

// The standard streams that are the disk file `input` identifies.
int streams_into(const BY_HANDLE_FILE_INFORMATION& input) {
  if ((input.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
  const auto is_input = [&input](int stream) {
    const HANDLE handle = handle_of(stream);
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileType(handle) == FILE_TYPE_DISK && identity(handle, &info) && same_identity(info, input);
  };
  return (is_input(1) ? output_into_input : 0) | (is_input(2) ? error_into_input : 0);
}

}  // namespace

int streams_into_input(int fd) {
  const HANDLE handle = handle_of(fd);
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileType(handle) == FILE_TYPE_DISK && identity(handle, &info) ? streams_into(info) : 0;
}

int streams_into_input(const std::string& path) {
  std::wstring given;
  if (!to_wide(path, &given)) return 0;
  // A name in the device space (\\.\pipe\x, \\.\COM1) is no disk file,
  // and opening a pipe's name would take one of its connections.
  if (given.size() > 3 && (given[0] == L'\\' || given[0] == L'/') &&
      (given[1] == L'\\' || given[1] == L'/') && given[2] == L'.') {
    return 0;
  }
  const std::wstring wide = long_path(given);
  // No access is needed to learn a file's identity; backup semantics lets a
  // folder be opened too.
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  const int streams =
      ::GetFileType(handle) == FILE_TYPE_DISK && identity(handle, &info) ? streams_into(info) : 0;
  ::CloseHandle(handle);
  return streams;
}

bool names_file(const std::string& path, int fd) {
  std::wstring given;
  if (!to_wide(path, &given)) return false;
  const std::wstring wide = long_path(given);
  // No access is needed to learn a file's identity; backup semantics lets a
  // folder be opened too.
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION by_path{};
  BY_HANDLE_FILE_INFORMATION by_fd{};
  const bool same =
      identity(handle, &by_path) && identity(handle_of(fd), &by_fd) && same_identity(by_path, by_fd);
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  return same;
}

bool open_existing_output(const OutputFile& out, bool* regular, UniqueFd* fd, std::string* err) {
  *regular = false;
  // A device such as NUL or COM1 is never read; Windows has no FIFOs that
  // a name could lead to.
  if (::GetFileType(handle_of(out.handle.fd)) != FILE_TYPE_DISK) return false;
  *regular = true;
  if (!open_for_reading(out.place.name, fd, err)) return false;
  if (same_file(fd->fd, out.handle.fd)) return true;
  *err = "another file took its name meanwhile";
  return false;
}

bool names_console(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\:");
  std::string name = path.substr(cut == std::string::npos ? 0 : cut + 1);
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name == "CONOUT$" || name == "CONIN$") return true;
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name == "CON";
}

}  // namespace bitloom
