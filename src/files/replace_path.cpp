// Replacing a file named by a path: the start-up check's open, then the
// replacement, on every system.
#include "files/cleanup.h"
#include "files/replace_file.h"

namespace bitloom {

bool replace_file(const std::string& path, std::string_view content, std::string* err) {
  OutputFile out;
  if (!open_for_writing(path, &out, err)) return false;
  std::vector<std::string> lost;
  const bool written = replace_file(out, content, err, &lost);
  if (written) {
    forget_file(&out.watch);
  } else {
    drop_output(&out);
  }
  return written;
}

}  // namespace bitloom
