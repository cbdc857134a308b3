// Writing a file whole, so that a failed run never leaves it half-written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/open.h"

namespace bitloom {

/// Replaces the content of the file that `out` holds open, so that it holds
/// either its old content or the whole of `content`, never a mix, and
/// flushes it to disk. The path must still lead to that file: one renamed
/// or put in its place during the run is not written ("it was replaced
/// during the run").
///
/// A temporary file beside it gets `content`, then the old file's owner,
/// group, mode, extended attributes and ACL, and is renamed over it. Where
/// renaming would lose something (another hard link, an owner, group or
/// attribute that can't be given to a new file) or is refused, the file is
/// written in place, its old bytes kept to be written back if that fails. A
/// device, FIFO, pipe or socket is written as it is, through the handle.
/// What can't be kept either way (a set-ID bit only the owner may set, file
/// capabilities only root may set) is named in `lost`, one phrase each. On
/// failure `err` says why.
///
/// When `seen` is given, the file must still hold exactly those bytes, as
/// they were seen when it was looked into, right before it is replaced: an
/// edit made during the run is kept and `content` is not written.
bool replace_file(const OutputFile& out, std::string_view content, std::string* err,
                  std::vector<std::string>* lost, const std::string* seen = nullptr);

/// The same for a path, opened here; a symlink is written through and may
/// dangle.
bool replace_file(const std::string& path, std::string_view content, std::string* err);

}  // namespace bitloom
