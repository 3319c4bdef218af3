#!/usr/bin/env bash
# The Windows build installed and packed: `cmake --install` gives
# bin/rzxml.dll and bin/rzxml.exe stripped, their .debug files beside them,
# both import libraries in lib/, the headers and the CMake package, whose
# config file names these files; mingw-w64 hosts built as the README says
# (through the package and the toolchain file, and by hand) import no mingw
# runtime DLL and run under wine with only the package's bin/ to find DLLs
# in; `cpack` zips the same files, and the .debug files in a zip of their
# own.
# Arguments: build folder, source folder, the mingw-w64 objdump and
# objcopy, the architecture (x86_64 or i686), then the command that runs a
# Windows program (the emulator, with its arguments).
set -euo pipefail
build=$1 source=$2 objdump=$3 objcopy=$4 arch=$5
shift 5
run=("$@")
# The same emulator without the build's own DLL folders (the mingw runtime
# the test executables use): a host's machine has none of them.
bare_run=()
for argument in "${run[@]}"; do [[ $argument == --path=* ]] || bare_run+=("$argument"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "windows install: $*" >&2; exit 1; }
expected=(bin/rzxml.dll bin/rzxml.exe lib/librzxml.dll.a lib/rzxml.lib include/rzxml.h include/rzxml.hpp include/rzxml/library.hpp
  lib/cmake/rzxml/rzxmlConfig.cmake lib/cmake/rzxml/rzxmlTargets.cmake lib/cmake/rzxml/mingw-w64-$arch.cmake
  share/doc/rzxml/LICENSE share/doc/rzxml/README.md share/doc/rzxml/docs/windows.md)
binaries=(bin/rzxml.dll bin/rzxml.exe)

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "install failed"; }
for file in "${expected[@]}" "${binaries[@]/%/.debug}"; do [ -e "$prefix/$file" ] || fail "$file is not installed"; done

# Stripped binaries that name their .debug file (and its CRC-32, so a
# debugger takes only the matching one); the .debug file holds the DWARF.
for binary in "${binaries[@]}"; do
  sections=$("$objdump" -h "$prefix/$binary")
  ! grep -q ' \.debug_' <<<"$sections" || fail "$binary carries debug sections"
  symbols=$("$objdump" -t "$prefix/$binary")
  ! grep -q '^\[' <<<"$symbols" || fail "$binary carries a symbol table"
  "$objcopy" --dump-section .gnu_debuglink="$work/debuglink" "$prefix/$binary" "$work/scratch" ||
    fail "$binary has no .gnu_debuglink"
  python3 - "$work/debuglink" "$prefix/$binary.debug" "${binary#bin/}.debug" <<'PY' || fail "$binary does not name its .debug file"
import struct, sys, zlib
link = open(sys.argv[1], "rb").read()
name, _, rest = link.partition(b"\0")
crc = struct.unpack("<I", link[-4:])[0]
if name.decode() != sys.argv[3]: sys.exit(f"the link names {name!r}")
if crc != zlib.crc32(open(sys.argv[2], "rb").read()): sys.exit("the CRC does not match the .debug file")
PY
  debug_sections=$("$objdump" -h "$prefix/$binary.debug")
  grep -q ' \.debug_info ' <<<"$debug_sections" || fail "$binary.debug holds no .debug_info"
  symbols=$("$objdump" -t "$prefix/$binary.debug")
  grep -q '^\[' <<<"$symbols" || fail "$binary.debug holds no symbol table"
done

# The package's config file names the files of this platform.
config=$prefix/lib/cmake/rzxml/rzxmlConfig.cmake
for file in bin/rzxml.dll lib/librzxml.dll.a lib/rzxml.lib; do
  grep -q "$file" "$config" || fail "rzxmlConfig.cmake does not name $file"
done
! grep -q 'librzxml\.so' "$config" || fail "rzxmlConfig.cmake names librzxml.so"

# imports FILE: fails where the program imports a mingw runtime DLL.
imports() {
  local dlls
  dlls=$("$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p')
  ! grep -qiE '^(libstdc\+\+|libgcc|libwinpthread)' <<<"$dlls" || fail "${1##*/} imports a mingw runtime DLL: $dlls"
  grep -qx 'rzxml.dll' <<<"$dlls" || fail "${1##*/} does not import rzxml.dll: $dlls"
}
# runs FILE: runs first_host.exe with only the package's bin/ for its DLLs.
runs() {
  local output
  output=$("${bare_run[@]}" --path="$prefix/bin" "$1" | tr -d '\r') || fail "${1##*/} did not run"
  [ "$(head -1 <<<"$output")" = "2002 Oberon's Legacy" ] || fail "${1##*/} printed: $output"
}

# The README's host through the package: the installed toolchain file, the
# prefix as a root to find the package in, the static mingw runtime.
cmake -S "$source/examples" -B "$work/host" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/rzxml/mingw-w64-$arch.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_EXE_LINKER_FLAGS=-static >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configuring the host failed"; }
cmake --build "$work/host" --target first_host >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "building the host failed"; }
imports "$work/host/first_host.exe"
runs "$work/host/first_host.exe"

# The README's host by hand, and the same without -static: that one needs
# libstdc++-6.dll and libgcc_s_seh-1.dll (libgcc_s_dw2-1.dll on i686), which are not there, and must not
# start (else the runs above prove nothing).
mkdir "$work/hand"
for variant in static dynamic; do
  flags=()
  [ $variant = static ] && flags=(-static)
  "$arch-w64-mingw32-g++-posix" -std=c++17 "$source/examples/first_host.cpp" -o "$work/hand/$variant.exe" \
    -I"$prefix/include" -L"$prefix/lib" -lrzxml "${flags[@]}" || fail "building the host by hand ($variant) failed"
done
imports "$work/hand/static.exe"
runs "$work/hand/static.exe"
! "${bare_run[@]}" --path="$prefix/bin" "$work/hand/dynamic.exe" >/dev/null 2>&1 ||
  fail "a host without the static runtime started: the runs do not hide the build's DLL folders"

# The zips: the installation with the same stripped binaries, and the
# .debug files apart, under the same top folder.
(cd "$build" && cpack -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
main_zip=$(find "$work/package" -maxdepth 1 -name "rzxml-*-windows-$arch.zip")
debug_zip=$(find "$work/package" -maxdepth 1 -name "rzxml-*-windows-$arch-debug.zip")
[ -n "$main_zip" ] || fail "cpack made no zip"
[ -n "$debug_zip" ] || fail "cpack made no debug zip"
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$main_zip" && cmake -E tar xf "$debug_zip")
top=$work/unzipped/$(basename "$main_zip" .zip)
main_listing=$(cd "$work" && cmake -E tar tf "$main_zip")
debug_listing=$(cd "$work" && cmake -E tar tf "$debug_zip")
for file in "${expected[@]}"; do grep -q "/$file\$" <<<"$main_listing" || fail "the zip lacks $file"; done
! grep -q '\.debug$' <<<"$main_listing" || fail "the zip holds .debug files"
for binary in "${binaries[@]}"; do
  cmp -s "$top/$binary" "$prefix/$binary" || fail "the zip's $binary is not the installed, stripped one"
  grep -q "/$binary.debug\$" <<<"$debug_listing" || fail "the debug zip lacks $binary.debug"
  cmp -s "$top/$binary.debug" "$prefix/$binary.debug" || fail "the debug zip's $binary.debug is not the installed one"
done
echo "windows install: passed"
