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
  std::string name;  ///< never a symlink when the place was found, unless `open_file`
  /// The name is a link of /proc to a file some process holds open (as
  /// /dev/fd/N and /dev/stdout are): only the kernel can open what it leads
  /// to, which may be a pipe or a file that no longer has a name.
  bool open_file = false;
};

/// Finds where `path` leads, walking it one part at a time. Every symlink
/// on the way is followed here, among the folders as in the last part, and
/// so is each link it leads to, each target read relative to its link's own
/// folder (or from the root); the file it ends at need not exist. A link
/// that another user put in a sticky, world-writable folder such as /tmp is
/// not followed (EACCES), wherever it is on the way, as the kernel refuses
/// it where it protects symlinks. On failure `err` says why, as the
/// system words it (as for ELOOP after 40 links, counted over the whole
/// walk).
bool find_place(const std::string& path, Place* place, std::string* err);

/// The image file as the start-up check left it.
struct OutputFile {
  std::string path;  ///< as the user gave it
  Place place;
  UniqueFd handle;  ///< opened for writing
  int watch = -1;   ///< watched (see files/cleanup.h) when the check created it
};

/// Opens `path` for reading and keeps the handle in `fd`; "-" is standard
/// input. A folder is refused. On failure `err` says why, as the system
/// words it.
bool open_for_reading(const std::string& path, UniqueFd* fd, std::string* err);

/// Opens `path` for writing, through symlinks, creating it empty when it is
/// missing; an existing file is neither truncated nor changed. A folder is
/// refused, and so is what the kernel would refuse to a shell's `>` where it
/// protects sticky folders: another user's link, FIFO or file that sits in a
/// sticky folder open to others, unless the folder's owner owns it. A file
/// created here is watched, so that it goes again unless it gets the image.
bool open_for_writing(const std::string& path, OutputFile* out, std::string* err);

/// Opens the file `out` holds open for writing again, for reading, through
/// a handle of its own, when it is a regular file (which `regular` says).
/// A FIFO, a device or a pipe is never opened for this, as opening or
/// reading one could block or take data meant for another. False when it
/// is no regular file, or when it is one that can't be opened again as
/// itself; `err` then says why, as the system words it.
bool open_existing_output(const OutputFile& out, bool* regular, UniqueFd* fd, std::string* err);

/// Why a write refuses a file whose path no longer leads to it.
inline constexpr const char* moved_away = "it was replaced during the run";

/// True when `out.path` still leads to the file `out.handle` holds open:
/// nothing renamed, removed or put in its place since it was opened. False
/// with `err` set to moved_away when something was, or to the system's
/// reason when the path can't be looked up again (an I/O error, no memory).
bool still_leads_to(const OutputFile& out, std::string* err);

/// True when `fd` is the file standard output goes to, unless that is the
/// null device, which takes anything and keeps nothing.
bool is_standard_output(int fd);

/// True when `fd` is the file standard error goes to, unless that is the
/// null device: the warnings and errors go there.
bool is_standard_error(int fd);

/// The standard streams that write into an input, as bits.
inline constexpr int output_into_input = 1;
inline constexpr int error_into_input = 2;

/// Which of standard output and standard error write into the regular file
/// open as `fd`, an input: output_into_input, error_into_input, both or
/// neither (0). What is written there would change the input, or be read
/// back as part of it. Only a regular file counts: a terminal or the null
/// device may be input and output at once.
int streams_into_input(int fd);

/// The same for the file `path` names, looked at without opening it, as
/// opening a FIFO would wait for a writer.
int streams_into_input(const std::string& path);

/// What an open output handle leads to when it is no file: Windows sends
/// names such as CON, aux.txt or nul.bin to devices in any folder, which
/// the name alone doesn't show (Windows 11 makes aux.txt a file).
enum class DeviceKind { none, null_device, console, other };

/// The device `fd` leads to, on Windows. POSIX names its devices under /dev,
/// where the path shows them: none there.
DeviceKind device_kind(int fd);

/// True when `path` names the console device, as Windows reads names in
/// any folder: CON, with any extension (con.bin), or CONOUT$. A console
/// that isn't there makes opening such a name fail. Never on POSIX, where
/// the console is a path under /dev.
bool names_console(const std::string& path);

/// Lets go of an output file that won't get the image, removing it when the
/// check created it and it is still empty.
void drop_output(OutputFile* out);

/// True when the two open handles are the same file (device and inode).
bool same_file(int a, int b);

/// True when `path` names the file open as `fd`; false when it names none.
bool names_file(const std::string& path, int fd);

}  // namespace bitloom
