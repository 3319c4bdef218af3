#!/usr/bin/env bash
# Installs what the machine lacks (a fresh Debian machine, as root); does
# nothing when all is present.
#
#   bash tools/install-deps.sh          what the tests need (and the build)
#   bash tools/install-deps.sh build    only what building the library and the tool needs
set -euo pipefail
mode=${1:-tests}

need=()
lean=()  # installed without recommended packages
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
# The rzxml tool: argument parsing (header-only).
[ -e /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
# check --strict reads documents with Expat as well.
[ -e /usr/include/expat.h ] || need+=(libexpat1-dev)

if [ "$mode" = tests ]; then
# The layout check of the sources.
command -v clang-format >/dev/null || need+=(clang-format)
command -v clang++ >/dev/null || need+=(clang)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
# The check of the manual's examples (tests/tool/doc_examples.py).
command -v python3 >/dev/null || need+=(python3)
# The install test builds the examples through pkg-config.
command -v pkg-config >/dev/null || need+=(pkg-config)
# The binary interface check (abidiff) and its re-recording (abidw).
command -v abidiff >/dev/null || need+=(abigail-tools)
# Memory checking of the suite.
command -v valgrind >/dev/null || need+=(valgrind)
# libFuzzer's runtime, wherever this machine's multiarch and clang's version
# put it.
arch=$(uname -m)
compgen -G "/usr/lib/*/libclang_rt.fuzzer-$arch.a" >/dev/null ||
  compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-$arch.a" >/dev/null ||
  compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/$arch-*/libclang_rt.fuzzer.a" >/dev/null ||
  need+=(libclang-rt-14-dev)
# The Windows build: mingw-w64 with POSIX threads (std::thread, std::mutex),
# wine to run its tests, GoogleTest's sources to build with the cross
# compiler, and lld (lld-link, llvm-dlltool) for the MSVC-style import
# library and the MSVC-ABI host test.
# Wine's recommendations (fonts, sound, graphics) are left out.
command -v x86_64-w64-mingw32-g++-posix >/dev/null || lean+=(g++-mingw-w64-x86-64-posix)
# The 32-bit build (i686); its 32-bit wine comes later in the test command,
# from tools/install-wine32.sh, so that the x64 suite runs without it first.
command -v i686-w64-mingw32-g++-posix >/dev/null || lean+=(g++-mingw-w64-i686-posix)
command -v wine >/dev/null || lean+=(wine)
[ -e /usr/lib/wine/wine64 ] || lean+=(wine64)
[ -e /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v lld-link >/dev/null || need+=(lld)
command -v llvm-dlltool >/dev/null || need+=(llvm)
# The aarch64 build: the cross compiler and qemu-user to run its tests.
command -v aarch64-linux-gnu-g++ >/dev/null || lean+=(g++-aarch64-linux-gnu)
command -v qemu-aarch64 >/dev/null || command -v qemu-aarch64-static >/dev/null || lean+=(qemu-user)
# The libc++ build (clang++ -stdlib=libc++).
compgen -G "/usr/lib/llvm-*/include/c++/v1/vector" >/dev/null || need+=(libc++-dev)
compgen -G "/usr/lib/llvm-*/lib/libc++abi.so" >/dev/null || compgen -G "/usr/lib/*/libc++abi.so" >/dev/null ||
  need+=(libc++abi-dev)

fi

if [ ${#need[@]} -gt 0 ]; then
  echo "install-deps: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
fi
if [ ${#lean[@]} -gt 0 ]; then
  echo "install-deps: installing ${lean[*]}"
  export DEBIAN_FRONTEND=noninteractive
  [ ${#need[@]} -gt 0 ] || apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${lean[@]}"
fi
