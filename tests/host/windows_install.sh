#!/usr/bin/env bash
# The Windows build installed and packed: `cmake --install` gives
# bin/rzxml.dll, both import libraries in lib/, the headers and the CMake
# package; a mingw-w64 host finds the package through the toolchain file,
# builds the examples against it and runs one under wine; `cpack` zips the
# same files.
# Arguments: build folder, source folder, then the command that runs a
# Windows program (the emulator, with its arguments).
set -euo pipefail
build=$1 source=$2
shift 2
run=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "windows install: $*" >&2; exit 1; }
expected=(bin/rzxml.dll bin/rzxml.exe lib/librzxml.dll.a lib/rzxml.lib include/rzxml.h include/rzxml.hpp include/rzxml/library.hpp
  lib/cmake/rzxml/rzxmlConfig.cmake lib/cmake/rzxml/rzxmlTargets.cmake lib/cmake/rzxml/mingw-w64-x86_64.cmake)

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "install failed"; }
for file in "${expected[@]}"; do [ -e "$prefix/$file" ] || fail "$file is not installed"; done

# A mingw-w64 host: the installed toolchain file, the prefix as a root to
# find the package in.
cmake -S "$source/examples" -B "$work/host" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/rzxml/mingw-w64-x86_64.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configuring the host failed"; }
cmake --build "$work/host" --target first_host >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "building the host failed"; }
output=$("${run[@]}" --path="$prefix/bin" "$work/host/first_host.exe" | tr -d '\r')
[ "$(head -1 <<<"$output")" = "2002 Oberon's Legacy" ] || fail "first_host.exe printed: $output"

(cd "$build" && cpack -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
zips=("$work"/package/rzxml-*.zip)
[ -e "${zips[0]}" ] || fail "cpack made no zip"
listing=$(cd "$work" && cmake -E tar tf "${zips[0]}")
for file in "${expected[@]}"; do grep -q "/$file\$" <<<"$listing" || fail "the zip lacks $file"; done
echo "windows install: passed"
