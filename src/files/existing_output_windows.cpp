#include "files/existing_output.h"

#include <string>

#include "files/read_all.h"
#include "files/windows_support.h"

namespace bitloom {

bool read_existing_output(const OutputFile& out, std::size_t limit, TextBuffer* text) {
  // A device such as NUL or COM1 is never read; Windows has no FIFOs that
  // a name could lead to.
  if (::GetFileType(handle_of(out.handle.fd)) != FILE_TYPE_DISK) return false;
  UniqueFd fd;
  std::string reason;
  if (!open_for_reading(out.place.name, &fd, &reason) || !same_file(fd.fd, out.handle.fd)) return false;
  bool too_large = false;
  return read_all(fd.fd, limit, text, &too_large, &reason);
}

}  // namespace bitloom
