// Opening the files a run names, and telling whether two names are one file.
#pragma once

#include <string>

#include "files/unique_fd.h"

namespace bitloom {

/// The name that stands for standard input where a file is read.
inline constexpr const char* standard_input_name = "-";

/// Opens `path` for reading and keeps the handle in `fd`; "-" is standard
/// input. A folder is refused. On failure `reason` says why, as the system
/// words it.
bool open_for_reading(const std::string& path, UniqueFd* fd, std::string* reason);

/// Opens `path` for writing, creating it empty when it is missing; an
/// existing file is neither truncated nor changed. A folder is refused.
bool open_for_writing(const std::string& path, UniqueFd* fd, std::string* reason);

/// True when the two open handles are the same file (device and inode).
bool same_file(int a, int b);

/// True when `path` names the file open as `fd`; false when it names none.
bool names_file(const std::string& path, int fd);

}  // namespace bitloom
