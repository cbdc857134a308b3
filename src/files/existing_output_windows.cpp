#include "files/existing_output.h"

#include "files/read_all.h"
#include "files/windows_support.h"

namespace bitloom {

bool open_existing_output(const OutputFile& out, bool* regular, UniqueFd* fd) {
  *regular = false;
  // A device such as NUL or COM1 is never read; Windows has no FIFOs that
  // a name could lead to.
  if (::GetFileType(handle_of(out.handle.fd)) != FILE_TYPE_DISK) return false;
  *regular = true;
  std::string reason;
  return open_for_reading(out.place.name, fd, &reason) && same_file(fd->fd, out.handle.fd);
}

ExistingOutput look_into_output(const OutputFile& out, std::size_t limit) {
  ExistingOutput existing;
  UniqueFd fd;
  if (!open_existing_output(out, &existing.regular, &fd)) return existing;
  std::string reason;
  existing.read = read_head(fd.fd, limit, &existing.head, &reason);
  return existing;
}

}  // namespace bitloom
