#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks what is installed, then
# builds examples/ against it through the CMake package and through
# pkg-config, runs the examples and the installed tool.
# Arguments: build folder, source folder, C++ compiler, extra compile flags.
set -euo pipefail
build=$1 source=$2 cxx=$3 flags=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in include/rzxml.h include/rzxml.hpp bin/rzxml lib/librzxml.so.1.0.0 \
            lib/cmake/rzxml/rzxmlConfig.cmake lib/cmake/rzxml/rzxmlConfigVersion.cmake \
            lib/cmake/rzxml/rzxmlTargets.cmake lib/pkgconfig/rzxml.pc; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
[ "$(readlink "$prefix/lib/librzxml.so")" = librzxml.so.1 ] || fail "librzxml.so does not point at librzxml.so.1"
[ "$(readlink "$prefix/lib/librzxml.so.1")" = librzxml.so.1.0.0 ] || fail "librzxml.so.1 does not point at librzxml.so.1.0.0"
objdump -p "$prefix/lib/librzxml.so.1.0.0" | grep -q 'SONAME *librzxml.so.1$' || fail "wrong SONAME"

expected_summary="2002 Oberon's Legacy
2000 Maeve Ascendant
id=bk103
genre=Fantasy
year=2002
<book id='bk103' genre='Fantasy' year='2002'><title>Oberon&apos;s Legacy</title></book>
1catalog
2book
3title
2book
3title
2book
3title"
expected_first="2002 Oberon's Legacy
2000 Maeve Ascendant
1catalog
2book
3title
2book
3title"
expected_build="price 3
<shop><item name='tea' price='3'></item><item name='cup'></item></shop>
malformed at 2:9
unread content at 2:1
invalid UTF-8 at byte offset 6"
expected_dlopen="washer
nut
<inventory><item name='bolt' count='120'/><item name='nut' count='75'/><item name='washer' count='300'/></inventory>"

# Through the CMake package.
cmake -S "$source/examples" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$work/cmake" >/dev/null
[ "$("$work/cmake/catalog_summary")" = "$expected_summary" ] || fail "catalog_summary (CMake package) printed: $("$work/cmake/catalog_summary")"
[ "$("$work/cmake/first_host")" = "$expected_first" ] || fail "first_host (CMake package) printed: $("$work/cmake/first_host")"
[ "$("$work/cmake/dlopen_host" "$prefix/lib/librzxml.so.1")" = "$expected_dlopen" ] || fail "dlopen_host (CMake package) failed"
[ "$("$work/cmake/build_and_load" "$work/shop.xml")" = "$expected_build" ] || fail "build_and_load (CMake package) printed: $("$work/cmake/build_and_load" "$work/shop.xml")"
[ "$(cat "$work/shop.xml")" = "<shop><item name='tea' price='3'></item><item name='cup'></item></shop>" ] || fail "build_and_load wrote: $(cat "$work/shop.xml")"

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
[ "$("$work/pc_summary")" = "$expected_summary" ] || fail "catalog_summary (pkg-config) failed"
[ "$(LD_LIBRARY_PATH="$libdir" "$work/pc_dlopen")" = "$expected_dlopen" ] || fail "dlopen_host (pkg-config) failed"

# The installed tool finds the installed library.
"$prefix/bin/rzxml" --version | grep -q '^rzxml ' || fail "installed tool --version"
printf '<a><b/></a>' > "$work/doc.xml"
[ "$(env -u RZXML_LIBRARY "$prefix/bin/rzxml" outline "$work/doc.xml")" = "$(printf '1a\n2b')" ] || fail "installed tool outline"
echo "install test: passed"
