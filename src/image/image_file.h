// Writing the 2048-byte ROM image file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

/// Lays the bank images out as the ROM image: one 2048-byte image fills the
/// ROM, two 1024-byte images stand at offsets 0 and 1024.
std::vector<std::uint8_t> rom_image(const std::vector<std::vector<std::uint8_t>>& bank_images);

/// Replaces the content of the file at `path` so that it holds either its
/// old content or the whole of `content`, never a mix: a temporary file
/// beside it is renamed over it. A symlink is written through. `kept_fd`,
/// when not -1, is a handle opened for writing on `path` earlier; a device
/// or FIFO is written through it. On failure `err` says why.
bool replace_file(const std::string& path, std::string_view content, std::string* err, int kept_fd = -1);

/// Writes the ROM image of `bank_images` to `path` with replace_file.
bool write_image(const std::string& path, const std::vector<std::vector<std::uint8_t>>& bank_images,
                 std::string* err, int kept_fd = -1);

}  // namespace bitloom
