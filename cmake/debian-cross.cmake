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
# which finds the target's dynamic loader and libraries under -L. Where the
# target's libc6 is also installed through multiarch (for packaging), -L
# alone lets that loader fall through to /lib/<triple>, whose libc is
# another build than the loader's, and programs hang at their first thread
# or fork: LD_LIBRARY_PATH keeps the loader to its own libraries.
find_program(BITLOOM_QEMU NAMES qemu-${bitloom_qemu} qemu-${bitloom_qemu}-static)
if(BITLOOM_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BITLOOM_QEMU} -L ${bitloom_target_root}
    -E LD_LIBRARY_PATH=${bitloom_target_root}/lib)
endif()
