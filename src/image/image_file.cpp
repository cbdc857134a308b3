/*
 * Lays bank images out in one full-size buffer and writes that buffer to a file. write_image has
 * the whole buffer ready before it opens the path, and hands the system's words for a failed call
 * to the caller through err.
 */
#include "image/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "image/pack.h"

namespace bitloom {

std::vector<std::uint8_t> rom_image(const std::vector<std::vector<std::uint8_t>>& bank_images) {
  // Bytes that no bank image covers stay 0xFF.
  std::vector<std::uint8_t> rom(image_size, 0xFF);
  std::size_t offset = 0;
  for (const auto& bank : bank_images) {
    const std::size_t len = std::min(bank.size(), rom.size() - offset);
    std::copy_n(bank.begin(), len, rom.begin() + static_cast<std::ptrdiff_t>(offset));
    // Each bank image ends at offset 1024 or beyond; the next one starts there.
    offset = std::max(offset + len, rom.size() / 2);
    if (offset >= rom.size()) break;
  }
  return rom;
}

bool write_image(const std::string& path, const std::vector<std::vector<std::uint8_t>>& bank_images,
                 std::string* err) {
  const std::vector<std::uint8_t> rom = rom_image(bank_images);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  while (written < rom.size()) {
    const ssize_t n = ::write(fd, rom.data() + written, rom.size() - written);
    // An interrupted call wrote nothing, so the same piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = std::strerror(errno);
      ::close(fd);
      return false;
    }
    // write may take fewer bytes than offered; the next round goes on from there.
    written += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only on close, so success waits for its result.
  if (::close(fd) != 0) {
    *err = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace bitloom
