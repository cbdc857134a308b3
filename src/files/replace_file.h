// Writing a file whole, so that a failed run never leaves it half-written.
#pragma once

#include <string>
#include <string_view>

#include "files/open.h"

namespace bitloom {

/// Replaces the content of the file at `place` so that it holds either its
/// old content or the whole of `content`, never a mix, and flushes it to
/// disk. A temporary file beside it gets the old file's owner, group, mode,
/// ACL and extended attributes and is renamed over it. Where renaming would
/// lose something (another hard link, an owner, group or attribute that
/// can't be given to a new file) or is refused, the file is written in
/// place, its old bytes kept to be written back if that fails. A device or
/// FIFO is written as it is, through `kept_fd` when that is not -1 (a handle
/// opened for writing on it earlier). On failure `err` says why.
bool replace_file(const Place& place, int kept_fd, std::string_view content, std::string* err);

/// The same for a path; a symlink is written through and may dangle.
bool replace_file(const std::string& path, std::string_view content, std::string* err);

}  // namespace bitloom
