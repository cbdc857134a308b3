// What reading a whole file needs from the system, one file per system:
// the size a file declares, and the next piece of its bytes. read_all's
// loop, limits and memory handling are the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bitloom {

/// The size of a file that has one on disk; false for a pipe, a terminal or
/// a device, which are read until they end.
bool declared_size(int fd, std::uintmax_t* size);

/// Reads up to `wanted` bytes into `into` and sets `got` to the count read,
/// 0 at the end; false with `err` set when the read fails. An
/// interrupted read is tried again.
bool read_some(int fd, char* into, std::size_t wanted, std::size_t* got, std::string* err);

/// read_some on `fd` without its reason, for a look that takes a failed
/// read for the end of what it can see.
inline auto bytes_of(int fd) {
  return [fd](char* into, std::size_t wanted, std::size_t* got) {
    std::string reason;
    return read_some(fd, into, wanted, got, &reason);
  };
}

}  // namespace bitloom
