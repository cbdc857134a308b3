// Opening the files a run names, and telling whether two names are one file.
#pragma once

#include <string>

#include "files/unique_fd.h"

namespace bitloom {

/// The name that stands for a standard stream: standard input where a file
/// is read, standard output where bitloom-unpack writes its text.
inline constexpr const char* standard_stream_name = "-";

/// Where a file lives: its folder, held open, and its name in that folder.
/// Working from the folder keeps long paths and long link targets usable,
/// and a temporary file beside the file lands in the same folder.
struct Place {
  UniqueFd folder;
  std::string name;  ///< never a symlink when the place was found
};

/// Finds where `path` leads. A symlink in its last part is followed, and so
/// is each link it leads to, each target read relative to its link's own
/// folder; the file it ends at need not exist. On failure `error` is the
/// errno value (ELOOP after 40 links).
bool find_place(const std::string& path, Place* place, int* error);

/// The image file as the start-up check left it.
struct OutputFile {
  Place place;
  UniqueFd handle;  ///< opened for writing
  int watch = -1;   ///< watched (see files/cleanup.h) when the check created it
};

/// Opens `path` for reading and keeps the handle in `fd`; "-" is standard
/// input. A folder is refused. On failure `reason` says why, as the system
/// words it.
bool open_for_reading(const std::string& path, UniqueFd* fd, std::string* reason);

/// Opens `path` for writing, through symlinks, creating it empty when it is
/// missing; an existing file is neither truncated nor changed. A folder is
/// refused. A file created here is watched, so that it goes again unless it
/// gets the image.
bool open_for_writing(const std::string& path, OutputFile* out, std::string* reason);

/// Lets go of an output file that won't get the image, removing it when the
/// check created it and it is still empty.
void drop_output(OutputFile* out);

/// True when the two open handles are the same file (device and inode).
bool same_file(int a, int b);

/// True when `path` names the file open as `fd`; false when it names none.
bool names_file(const std::string& path, int fd);

}  // namespace bitloom
