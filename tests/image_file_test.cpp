/*
 * Checks how banks are laid out in a 2048-byte ROM image and how that image reaches disk. The
 * layout tests compare bytes in memory. The file tests write into a scratch directory, emptied
 * before each test and removed after it.
 */
#include "image/image_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bitloom {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RomImage, PutsTwoBanksAtZeroAnd1024) {
  const std::vector<std::uint8_t> rom =
      rom_image({std::vector<std::uint8_t>(1024, 0x11), std::vector<std::uint8_t>(1024, 0x22)});
  ASSERT_EQ(rom.size(), 2048u);
  EXPECT_EQ(rom[0], 0x11);
  EXPECT_EQ(rom[1023], 0x11);
  EXPECT_EQ(rom[1024], 0x22);
  EXPECT_EQ(rom[2047], 0x22);
}

TEST(RomImage, OneBankFillsTheRom) {
  std::vector<std::uint8_t> bank(2048);
  // The cast wraps at 256, so bank[256] is 0 again; a shift within a 256-byte run would show.
  for (std::size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(rom_image({bank}), bank);
}

class WriteImage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs out of each other's directory.
    dir_ = fs::temp_directory_path() / ("bitloom_image_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(WriteImage, ReplacesALongerFileWithExactly2048Bytes) {
  const fs::path out = dir_ / "rom.bin";
  // The temporary stream closes at the semicolon, so all 5000 bytes are written before write_image
  // runs.
  std::ofstream(out, std::ios::binary) << std::string(5000, 'x');
  std::string err;
  ASSERT_TRUE(write_image(out.string(), {std::vector<std::uint8_t>(2048, 0xAB)}, &err)) << err;
  EXPECT_EQ(read_file(out), std::string(2048, '\xAB'));
}

TEST_F(WriteImage, ReportsWhyItCannotWrite) {
  std::string err;
  // The parent "no" is never created.
  EXPECT_FALSE(write_image((dir_ / "no" / "rom.bin").string(), {std::vector<std::uint8_t>(2048)}, &err));
  EXPECT_EQ(err, "No such file or directory");
}

}  // namespace
}  // namespace bitloom
