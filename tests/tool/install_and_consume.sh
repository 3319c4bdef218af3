#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks what is installed, then
# builds examples/ against it through the CMake package and through
# pkg-config, runs the examples and the installed tool.
# Arguments: build folder, source folder, C++ compiler, extra compile flags,
# language level (CMAKE_CXX_STANDARD; empty: the examples' own).
set -euo pipefail
build=$1 source=$2 cxx=$3 flags=${4:-} standard=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install test: $*" >&2; exit 1; }
# shellcheck source=tests/tool/example_checks.sh
source "$source/tests/tool/example_checks.sh"

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in include/rzxml.h include/rzxml.hpp bin/rzxml lib/librzxml.so.1.0.0 \
            lib/cmake/rzxml/rzxmlConfig.cmake lib/cmake/rzxml/rzxmlConfigVersion.cmake \
            lib/cmake/rzxml/rzxmlTargets.cmake lib/pkgconfig/rzxml.pc share/doc/rzxml/LICENSE share/doc/rzxml/README.md; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
for page in "$source"/docs/*.md; do
  [ -e "$prefix/share/doc/rzxml/docs/${page##*/}" ] || fail "docs/${page##*/} is not installed"
done
for header in "$source"/include/rzxml/*.hpp; do
  [ -e "$prefix/include/rzxml/${header##*/}" ] || fail "include/rzxml/${header##*/} is not installed"
done
config=$prefix/lib/cmake/rzxml/rzxmlConfig.cmake
grep -q 'lib/librzxml\.so' "$config" || fail "rzxmlConfig.cmake does not name lib/librzxml.so"
! grep -qE 'rzxml\.dll|rzxml\.lib' "$config" || fail "rzxmlConfig.cmake names the Windows files"
targets=$prefix/lib/cmake/rzxml/rzxmlTargets.cmake
[ "$(grep -c 'INTERFACE_INCLUDE_DIRECTORIES' "$targets")" = 1 ] || fail "the exported target does not state its include folder once"
grep -q 'INTERFACE_INCLUDE_DIRECTORIES "${_IMPORT_PREFIX}/include"$' "$targets" || fail "the exported include folder is not include/ alone"
grep -q 'INTERFACE_COMPILE_FEATURES "cxx_std_11"' "$targets" || fail "the exported target does not require cxx_std_11"
[ "$(readlink "$prefix/lib/librzxml.so")" = librzxml.so.1 ] || fail "librzxml.so does not point at librzxml.so.1"
[ "$(readlink "$prefix/lib/librzxml.so.1")" = librzxml.so.1.0.0 ] || fail "librzxml.so.1 does not point at librzxml.so.1.0.0"
objdump -p "$prefix/lib/librzxml.so.1.0.0" | grep -q 'SONAME *librzxml.so.1$' || fail "wrong SONAME"

# Through the CMake package.
cmake -S "$source/examples" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" ${standard:+-DCMAKE_CXX_STANDARD="$standard"} >/dev/null
cmake --build "$work/cmake" >/dev/null
check_language_level "$work/cmake" "$standard"
check_examples "$work/cmake" "$prefix/lib/librzxml.so.1" "CMake package"

# A version the package does not serve is refused.
mkdir -p "$work/wrong"
printf 'cmake_minimum_required(VERSION 3.22)\nproject(p NONE)\nfind_package(rzxml 2.0 REQUIRED)\n' > "$work/wrong/CMakeLists.txt"
if cmake -S "$work/wrong" -B "$work/wrong/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1; then
  fail "find_package(rzxml 2.0) was accepted"
fi

# Through pkg-config.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --modversion rzxml)" = 1.0.0 ] || fail "pkg-config version"
libdir=$(pkg-config --variable=libdir rzxml)
# shellcheck disable=SC2086
"$cxx" -std=c++17 $flags "$source/examples/catalog_summary.cpp" $(pkg-config --cflags --libs rzxml) \
  -Wl,-rpath,"$libdir" -o "$work/pc_summary"
# shellcheck disable=SC2086
"$cxx" -std=c++17 $flags "$source/examples/dlopen_host.cpp" $(pkg-config --cflags rzxml) -ldl -o "$work/pc_dlopen"
# The handle host compiles as C++17 and as C++20 alike, with UTF-8 strings only.
for std in c++17 c++20; do
  # shellcheck disable=SC2086
  "$cxx" -std=$std $flags "$source/examples/edit_and_save.cpp" $(pkg-config --cflags --libs rzxml) \
    -Wl,-rpath,"$libdir" -o "$work/pc_edit_$std"
  [ "$("$work/pc_edit_$std" "$source/samples/shop.xml" "$work/edited_$std.xml")" = "$expected_edit" ] ||
    fail "edit_and_save (pkg-config, $std) failed"
done
[ "$("$work/pc_summary")" = "$expected_summary" ] || fail "catalog_summary (pkg-config) failed"
[ "$(LD_LIBRARY_PATH="$libdir" "$work/pc_dlopen")" = "$expected_dlopen" ] || fail "dlopen_host (pkg-config) failed"

# The installed tool finds the installed library.
"$prefix/bin/rzxml" --version | grep -q '^rzxml ' || fail "installed tool --version"
printf '<a><b/></a>' > "$work/doc.xml"
[ "$(env -u RZXML_LIBRARY "$prefix/bin/rzxml" outline "$work/doc.xml")" = "$(printf '1a\n2b')" ] || fail "installed tool outline"
echo "install test: passed"
