# Cross-builds bitloom for 64-bit Windows with Debian's MinGW-w64 compilers:
#   cmake -S . -B build-win --toolchain cmake/mingw-w64.cmake
# The posix-thread variant of the compiler is used because GCC 12's win32
# variant has no std::thread, which a test needs to feed a pipe. Tests run
# under wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_prefix}-g++-posix ${mingw_prefix}-g++ REQUIRED)
# GoogleTest's project also enables C.
find_program(CMAKE_C_COMPILER NAMES ${mingw_prefix}-gcc-posix ${mingw_prefix}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${mingw_prefix}-windres)

# Libraries and headers come from the MinGW tree only, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and gtest_discover_tests start the .exe files through this.
find_program(BITLOOM_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(BITLOOM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BITLOOM_WINE})
endif()
