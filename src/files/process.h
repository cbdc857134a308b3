// What a program sets up before it touches any file.
#pragma once

#include "files/standard_output.h"

namespace bitloom {

/// Makes sure descriptors 0, 1 and 2 are open, on /dev/null where they were
/// closed, so that no file the program opens lands on one of them and gets
/// the report or the error text. Makes an exceeded file-size limit a write
/// error that keeps the old file, not a signal that kills the program
/// half-way through writing. Installs the handlers that clean up after any
/// signal that ends the program (see files/cleanup.h).
StandardStreams prepare_for_writing();

}  // namespace bitloom
