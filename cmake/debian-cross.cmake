# What the ARM toolchain files share: Debian's cross compilers for the
# target triple, libraries and headers from its tree under /usr/<triple>,
# and qemu-user to run what is built. The including file sets
# bitloom_triple, bitloom_qemu (qemu's name for the processor) and the
# system processor.
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_CXX_COMPILER NAMES ${bitloom_triple}-g++ REQUIRED)
# GoogleTest's project also enables C.
find_program(CMAKE_C_COMPILER NAMES ${bitloom_triple}-gcc REQUIRED)

# Libraries and headers come from the target's tree only, programs from
# the host.
set(bitloom_target_root /usr/${bitloom_triple})
set(CMAKE_FIND_ROOT_PATH ${bitloom_target_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and gtest_discover_tests start the test program through qemu-user,
# which finds the target's dynamic loader and libraries under -L.
find_program(BITLOOM_QEMU NAMES qemu-${bitloom_qemu} qemu-${bitloom_qemu}-static)
if(BITLOOM_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BITLOOM_QEMU} -L ${bitloom_target_root})
endif()
