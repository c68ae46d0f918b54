# Cross-building for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu against the arm64
# libraries of the distribution itself (multiarch: /usr/lib/aarch64-linux-gnu, GoogleTest among
# them). The programs built run on this machine under qemu-user with the
# arm64 C library of the distribution (tools/cross-test-aarch64 does it all).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Headers, libraries and packages come from the compiler's sysroot and the arm64 multiarch
# folders; programs run during the build are the host's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Lets CMake (and the listing of the GoogleTest cases after each build) run what it built. The
# dynamic loader and C library are the multiarch ones in /lib: with the cross sysroot's
# (qemu-aarch64 -L /usr/aarch64-linux-gnu) fork() hangs, and the death tests with it.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
