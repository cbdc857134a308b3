# What the ARM toolchain files share: Debian's cross compilers for the
# target triple, libraries and headers from its tree under /usr/<triple>,
# and qemu-user to run what is built. The including file sets
# bitloom_triple, bitloom_qemu (qemu's name for the processor),
# bitloom_loader and the system processor.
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
# and the program through the target's own dynamic loader from the target's
# tree, told to take its libraries from the same tree. qemu's -L would find
# them too, but it also maps every absolute path that exists under that tree
# onto it, "/" first of all: a program that walks a path from the root, as
# bitloom does for -o, would look for /tmp in /usr/<triple>. Nor is the
# loader left to find its libraries alone: where the target's libc6 is also
# installed through multiarch (for packaging), it would fall through to
# /lib/<triple>, whose libc is another build than the loader's, and
# programs hang at their first thread or fork.
find_program(BITLOOM_QEMU NAMES qemu-${bitloom_qemu} qemu-${bitloom_qemu}-static)
if(BITLOOM_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BITLOOM_QEMU} ${bitloom_target_root}/lib/${bitloom_loader}
    --library-path ${bitloom_target_root}/lib)
endif()
