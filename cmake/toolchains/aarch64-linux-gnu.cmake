# Cross-compiling for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu;
# the tests run under qemu-user (Debian's qemu-user), with the cross
# toolchain's own C and C++ runtime from /usr/aarch64-linux-gnu:
#   cmake -B build/arm --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(RZXML_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${RZXML_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${RZXML_CROSS_TRIPLE}-g++)

# Libraries and packages come from the cross tree; programs (bash, abidiff,
# qemu) from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${RZXML_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(RZXML_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(RZXML_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RZXML_QEMU_AARCH64} -L /usr/${RZXML_CROSS_TRIPLE})
endif()
