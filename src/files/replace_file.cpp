#include "files/replace_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "files/cleanup.h"
#include "files/existing_output.h"
#include "files/file_attributes.h"
#include "files/read_all.h"
#include "files/temporary_name.h"
#include "files/unique_fd.h"

namespace bitloom {
namespace {

// The largest old file whose bytes are kept to be written back when
// writing in place fails; a larger one is not written in place.
constexpr std::size_t largest_file_kept = std::size_t{64} << 20;

bool fail(std::string* err, int error) {
  *err = std::strerror(error);
  return false;
}

// 0 when all of `bytes` was written from `offset` on (-1: where the file
// stands), else the errno value.
int write_all(int fd, std::string_view bytes, off_t offset = -1) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const char* from = bytes.data() + written;
    const std::size_t size = bytes.size() - written;
    const ssize_t n =
        offset < 0 ? ::write(fd, from, size) : ::pwrite(fd, from, size, offset + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

bool same_identity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file of `size` bytes can be written under the file-size limit. Checked
// before anything is written, so the limit can't cut a write in two.
bool within_size_limit(std::size_t size) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= size;
}

// Devices, FIFOs, pipes and sockets can't be replaced by renaming; they get
// the bytes as they are, through the handle the start-up check opened, with
// every error still checked.
bool write_direct(int fd, const struct stat& st, std::string_view content, std::string* err) {
  if (const int error = write_all(fd, content); error != 0) return fail(err, error);
  // Only a disk has anything to flush; a FIFO or terminal refuses fsync.
  if (S_ISBLK(st.st_mode) && ::fsync(fd) != 0) return fail(err, errno);
  return true;
}

// Why a file is written in place; the refusals below name it.
enum class InPlace { links, folder, attributes, rename, open_file };

const char* because(InPlace why) {
  switch (why) {
    case InPlace::links:
      return "it has other hard links";
    case InPlace::folder:
      return "its folder takes no new file";
    case InPlace::attributes:
      return "its owner, group or attributes can't be given to a new file";
    case InPlace::rename:
      return "renaming a file over it is refused";
    case InPlace::open_file:
      return "it is reached as an open file";
  }
  return "";
}

// Writing in place: one write of the whole content over the old bytes. The
// old content is kept in memory and written back when any step fails, and
// every signal that could end the program waits until it is done, so the
// file ends with its old content or the new one. Only SIGKILL, a crash or a
// power cut during the write or the cut can leave a mix.
bool write_in_place(const OutputFile& out, InPlace why, std::string_view content, std::string* err,
                    std::vector<std::string>* lost) {
  const Place& place = out.place;
  const int opened = ::openat(place.folder.fd, place.name.c_str(),
                              O_RDWR | O_CLOEXEC | O_NOCTTY | (place.open_file ? 0 : O_NOFOLLOW));
  const int open_error = errno;
  const UniqueFd fd(opened);
  const std::string undo = std::string("its old bytes can't be read to undo writing in place (");
  if (fd.fd < 0) {
    *err = undo + std::strerror(open_error) + ")";
    return false;
  }
  struct stat st {};
  struct stat held {};
  if (::fstat(fd.fd, &st) != 0 || ::fstat(out.handle.fd, &held) != 0 || !same_identity(st, held)) {
    *err = "it was replaced during the run";
    return false;
  }
  TextBuffer old;
  std::string reason;
  const ReadResult read = read_all(fd.fd, largest_file_kept, &old, &reason);
  if (read != ReadResult::whole) {
    *err = read == ReadResult::too_large
               ? std::string(because(why)) + ", so it is written in place, and it is larger than the " +
                     std::to_string(largest_file_kept >> 20) + " MiB kept to undo that"
               : undo + reason + ")";
    return false;
  }
  const Privileges privileges = privileges_of(fd.fd, st);
  const SignalsHeld signals_held;
  int error = write_all(fd.fd, content, 0);
  if (error == 0 && old.size > content.size() &&
      ::ftruncate(fd.fd, static_cast<off_t>(content.size())) != 0) {
    error = errno;
  }
  if (error == 0) restore_privileges(fd.fd, privileges, lost);
  if (error == 0 && ::fsync(fd.fd) != 0) error = errno;
  if (error == 0) return true;
  lost->clear();
  const bool restored = write_all(fd.fd, old.view(), 0) == 0 &&
                        ::ftruncate(fd.fd, static_cast<off_t>(old.size)) == 0 && ::fsync(fd.fd) == 0;
  *err = std::string(std::strerror(error)) + (restored ? "" : "; putting the old content back failed too");
  return false;
}

struct Temporary {
  UniqueFd fd;
  std::string name;
  int watch = -1;  ///< removed if a signal ends the program while it exists
};

// Makes a new, private temporary file in `folder`; 0 or the errno value.
// `left` gets the errno value of removing a file that was made but couldn't
// be watched, when that fails.
int make_temporary(int folder, Temporary* temp, int* left) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp->name = temporary_name(attempt);
    const SignalsHeld held;
    const int fd =
        ::openat(folder, temp->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    const int error = errno;
    if (fd >= 0) {
      temp->fd.reset(fd);
      temp->watch = watch_file({folder, temp->name, std::nullopt});
      if (temp->watch >= 0) return 0;
      // Unwatched, it would stay if the program ended early: it goes now.
      const int unwatched = errno;
      temp->fd.reset();
      if (::unlinkat(folder, temp->name.c_str(), 0) != 0 && errno != ENOENT) *left = errno;
      return unwatched;
    }
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

void discard(Temporary* temp) {
  temp->fd.reset();
  remove_watched_file(&temp->watch);
}

// Flushes the folder, so that the rename survives a power cut too. A folder
// the user may write to but not read can't be opened for that; then the
// whole file system is flushed instead, through `file`, a handle on a file
// in that folder.
bool sync_folder(int folder, int file, std::string* err) {
  const int opened = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = opened < 0 ? errno : 0;
  const UniqueFd fd(opened);
  if (fd.fd >= 0) {
    error = ::fsync(fd.fd) == 0 || errno == EINVAL ? 0 : errno;  // EINVAL: nothing to flush
  } else {
#ifdef __linux__
    error = ::syncfs(file) == 0 ? 0 : errno;
#else
    (void)file;
#endif
  }
  if (error == 0) return true;
  *err = std::string(std::strerror(error)) + " while flushing the folder to disk";
  return false;
}

bool refused(int error) { return error == EPERM || error == EACCES || error == EROFS; }

}  // namespace

bool replace_file(const OutputFile& out, std::string_view content, std::string* err,
                  std::vector<std::string>* lost, const std::string* seen) {
  // The path must lead where it led at the start: a file renamed away and
  // another put in its place (or a link) would otherwise get the image under
  // a name the user didn't give, while the one they gave is left alone.
  if (!still_leads_to(out, err)) return false;
  if (seen != nullptr && !still_holds(out, *seen, err)) return false;
  struct stat st {};
  if (::fstat(out.handle.fd, &st) != 0) return fail(err, errno);
  if (!S_ISREG(st.st_mode)) return write_direct(out.handle.fd, st, content, err);
  if (!within_size_limit(content.size())) return fail(err, EFBIG);
  // An open file reached through /proc may have no name to rename over.
  if (out.place.open_file) return write_in_place(out, InPlace::open_file, content, err, lost);
  // Renaming a new file over one of several hard links would split them.
  if (st.st_nlink > 1) return write_in_place(out, InPlace::links, content, err, lost);

  const int folder = out.place.folder.fd;
  Temporary temp;
  int left = 0;
  if (const int error = make_temporary(folder, &temp, &left); error != 0) {
    if (left != 0) {
      *err = std::string(std::strerror(error)) + "; the temporary file '" + temp.name +
             "' stays: " + std::strerror(left);
      return false;
    }
    if (refused(error)) return write_in_place(out, InPlace::folder, content, err, lost);
    return fail(err, error);
  }
  if (const int error = write_all(temp.fd.fd, content); error != 0) {
    discard(&temp);
    return fail(err, error);
  }
  if (!keep_attributes(out.handle.fd, st, temp.fd.fd, lost)) {
    discard(&temp);
    lost->clear();
    return write_in_place(out, InPlace::attributes, content, err, lost);
  }
  // A file system may report a failed write only when the file is closed.
  if (::fsync(temp.fd.fd) != 0 || ::close(std::exchange(temp.fd.fd, -1)) != 0) {
    const int error = errno;
    discard(&temp);
    return fail(err, error);
  }
  {
    const SignalsHeld held;
    if (!still_leads_to(out, err) || (seen != nullptr && !still_holds(out, *seen, err))) {
      discard(&temp);
      return false;
    }
    if (::renameat(folder, temp.name.c_str(), folder, out.place.name.c_str()) != 0) {
      const int error = errno;
      discard(&temp);
      if (error == EBUSY || refused(error)) {
        lost->clear();
        return write_in_place(out, InPlace::rename, content, err, lost);
      }
      return fail(err, error);
    }
    forget_file(&temp.watch);
  }
  return sync_folder(folder, out.handle.fd, err);
}

}  // namespace bitloom
