// What a program sets up before it touches any file.
#pragma once

namespace bitloom {

/// Makes an exceeded file-size limit a write error that keeps the old file,
/// not a signal that kills the program half-way through writing.
void prepare_for_writing();

}  // namespace bitloom
