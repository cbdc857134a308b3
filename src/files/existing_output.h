// Looking into what an output file holds before it is replaced, so that a
// run can refuse to replace something the user can't get back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/open.h"

namespace bitloom {

/// What the file an OutputFile holds open held when it was looked into.
struct ExistingOutput {
  bool regular = false;     ///< a regular file; nothing else is ever read
  bool read = false;        ///< `head` holds its first bytes
  std::string head;         ///< up to the limit asked for
  std::uintmax_t size = 0;  ///< the whole file's, as the system tells it
  std::string reason;       ///< why a regular file couldn't be read, as the system words it
  bool denied = false;      ///< that reason is a refusal to this user: removing it, or -f, may still do
};

/// Looks into the file `out` holds open for writing. Only a regular file is
/// read, through a handle of its own (open_existing_output). A regular file
/// that can't be opened again or read is not taken for anything: `read`
/// stays false and `reason` says why.
ExistingOutput look_into_output(const OutputFile& out, std::size_t limit);

/// True when the file `out` holds open still holds exactly `held`, what
/// was seen of it when it was looked into; false, with `err` saying why,
/// when it holds anything else or can't be read to tell.
bool still_holds(const OutputFile& out, std::string_view held, std::string* err);

}  // namespace bitloom
