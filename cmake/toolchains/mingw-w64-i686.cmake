# Cross-compiling for 32-bit Windows with Debian's mingw-w64, the POSIX
# threads flavour (the win32 one has no std::thread or std::mutex):
#   cmake -B build/win --toolchain cmake/toolchains/mingw-w64-i686.cmake
# A mingw-w64 host that uses an installed rzxml adds the install prefix to
# CMAKE_PREFIX_PATH (or CMAKE_FIND_ROOT_PATH) as usual.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(RZXML_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${RZXML_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RZXML_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RZXML_MINGW_TRIPLE}-windres)
# SSE2 as the baseline, as on x64 (and every x86 processor since 2004): the
# fast paths' SSE2 code compiles, and floating point stays in SSE registers
# rather than the x87 stack.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# Libraries and packages come from the mingw-w64 tree and the prefixes the
# project names; programs (python, bash, wine) from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${RZXML_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
