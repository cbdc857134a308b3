# Cross-builds bitloom for 64-bit ARM Linux (Debian's arm64; Raspberry Pi OS
# 64-bit) with Debian's g++-aarch64-linux-gnu:
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
# Tests run under qemu-aarch64 (qemu-user) when it is installed.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(bitloom_triple aarch64-linux-gnu)
set(bitloom_qemu aarch64)
set(bitloom_loader ld-linux-aarch64.so.1)
set(BITLOOM_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
