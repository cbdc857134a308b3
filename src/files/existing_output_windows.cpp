#include "files/existing_output.h"

#include "files/read_all.h"
#include "files/windows_support.h"

namespace bitloom {

ExistingOutput look_into_output(const OutputFile& out, std::size_t limit) {
  ExistingOutput existing;
  // A device such as NUL or COM1 is never read; Windows has no FIFOs that
  // a name could lead to.
  if (::GetFileType(handle_of(out.handle.fd)) != FILE_TYPE_DISK) return existing;
  existing.regular = true;
  UniqueFd fd;
  std::string reason;
  if (!open_for_reading(out.place.name, &fd, &reason) || !same_file(fd.fd, out.handle.fd)) return existing;
  existing.read = read_head(fd.fd, limit, &existing.head, &reason);
  return existing;
}

}  // namespace bitloom
