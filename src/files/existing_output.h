// Looking into what an output file holds before it is replaced, so that a
// run can refuse to replace something the user can't get back.
#pragma once

#include <cstddef>
#include <string>

#include "files/open.h"
#include "files/unique_fd.h"

namespace bitloom {

/// What the file an OutputFile holds open held when it was looked into.
struct ExistingOutput {
  bool regular = false;  ///< a regular file; nothing else is ever read
  bool read = false;     ///< `head` holds its first bytes
  std::string head;      ///< up to the limit asked for
};

/// Opens the file `out` holds open for writing again, for reading, through
/// a handle of its own, when it is a regular file (which `regular` says).
/// A FIFO, a device or a pipe is never opened for this, as opening or
/// reading one could block or take data meant for another. False when it
/// is no regular file, or this process may not read it.
bool open_existing_output(const OutputFile& out, bool* regular, UniqueFd* fd);

/// Looks into the file `out` holds open for writing. Only a regular file is
/// read, through a handle of its own: a FIFO, a device or a pipe is never
/// opened for this, as opening or reading one could block or take data
/// meant for another. A file this process may not read is left unread.
ExistingOutput look_into_output(const OutputFile& out, std::size_t limit);

}  // namespace bitloom
