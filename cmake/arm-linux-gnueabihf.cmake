# Cross-builds bitloom for 32-bit ARM Linux with hardware floating point
# (Debian's armhf; Raspberry Pi OS 32-bit) with Debian's
# g++-arm-linux-gnueabihf:
#   cmake -S . -B build-armhf --toolchain cmake/arm-linux-gnueabihf.cmake
# Tests run under qemu-arm (qemu-user) when it is installed.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(bitloom_triple arm-linux-gnueabihf)
set(bitloom_qemu arm)
set(bitloom_loader ld-linux-armhf.so.3)
set(BITLOOM_DEBIAN_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
