// Writing a file whole, so that a failed run never leaves it half-written.
#pragma once

#include <string>
#include <string_view>

namespace bitloom {

/// Replaces the content of the file at `path` so that it holds either its
/// old content or the whole of `content`, never a mix: a temporary file
/// beside it is renamed over it. A symlink is written through. `kept_fd`,
/// when not -1, is a handle opened for writing on `path` earlier; a device
/// or FIFO is written through it. On failure `err` says why.
bool replace_file(const std::string& path, std::string_view content, std::string* err, int kept_fd = -1);

/// Writes `text` to standard output and flushes it; false when that fails.
bool write_standard_output(std::string_view text);

}  // namespace bitloom
