#include "files/existing_output.h"

#include <cerrno>
#include <cstring>

#include "files/read_all.h"
#include "files/read_source.h"

namespace bitloom {

ExistingOutput look_into_output(const OutputFile& out, std::size_t limit) {
  ExistingOutput existing;
  UniqueFd fd;
  if (open_existing_output(out, &existing.regular, &fd, &existing.reason)) {
    existing.read = read_head(fd.fd, limit, &existing.head, &existing.reason);
    if (!declared_size(fd.fd, &existing.size)) existing.size = existing.head.size();
  }
  // A refusal to this user, not a fault of the file or of the disk.
  existing.denied = existing.reason == std::strerror(EACCES) || existing.reason == std::strerror(EPERM);
  return existing;
}

bool still_holds(const OutputFile& out, std::string_view held, std::string* err) {
  // One byte more than was seen shows a line added at the end.
  const ExistingOutput now = look_into_output(out, held.size() + 1);
  if (!now.read) {
    *err = (now.reason.empty() ? std::string("it is no longer a regular file") : now.reason) +
           " while checking that it was not changed during the run";
    return false;
  }
  if (now.head == held) return true;
  *err = "it was changed during the run; the change is kept, and nothing was written";
  return false;
}

}  // namespace bitloom
