// Checks that the programs make on the paths they are given, before any work.
#pragma once

#include <string>
#include <string_view>

#include "unique_fd.h"

namespace bitloom {

/// Opens `path` for reading and keeps the handle in `fd`; "-" is standard
/// input. A folder is refused. On failure `err` names `option` and the path.
bool open_for_reading(std::string_view option, const std::string& path, UniqueFd* fd, std::string* err);

/// True when the two open handles are the same file (device and inode).
bool same_file(int a, int b);

/// True when `path` names the file open as `fd`; false when it names none.
bool names_file(const std::string& path, int fd);

}  // namespace bitloom
