#!/usr/bin/env bash
# Builds examples/ inside a project that adds rzxml with add_subdirectory,
# as a project carrying rzxml in its own tree would, and runs them. The
# examples link rzxml::rzxml, the name the installed package gives; rzxml
# must build none of its tests, its tool or its white-box archive there, and
# set no flags for its folder and no -Werror.
# Arguments: source folder, C++ compiler, extra compile flags, language
# level (CMAKE_CXX_STANDARD; empty: the examples' own).
set -euo pipefail
source=$1 cxx=$2 flags=${3:-} standard=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "subdirectory test: $*" >&2; exit 1; }
# shellcheck source=tests/tool/example_checks.sh
source "$source/tests/tool/example_checks.sh"

mkdir -p "$work/consumer"
cat >"$work/consumer/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.22)
project(consumer LANGUAGES CXX)
add_subdirectory("$source" rzxml)
if(TARGET model_tests OR TARGET rzxml_testing OR TARGET rzxml_static)
  message(FATAL_ERROR "rzxml added as a subdirectory builds its tests or its white-box archive")
endif()
if(TARGET rzxml_tool)
  message(FATAL_ERROR "rzxml added as a subdirectory builds its tool")
endif()
get_directory_property(options DIRECTORY "$source" COMPILE_OPTIONS)
get_directory_property(link_options DIRECTORY "$source" LINK_OPTIONS)
if(options OR link_options)
  message(FATAL_ERROR "rzxml sets flags for every target in its folder: \${options} \${link_options}")
endif()
if(RZXML_WERROR)
  message(FATAL_ERROR "rzxml added as a subdirectory turns warnings into errors")
endif()
add_subdirectory("$source/examples" examples)
EOF

cmake -S "$work/consumer" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
  ${standard:+-DCMAKE_CXX_STANDARD="$standard"} >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "configuring the consumer failed"; }
cmake --build "$work/build" -j 4 --target catalog_summary first_host build_and_load dlopen_host edit_and_save u8_names interface_host \
  >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "building the examples failed"; }
check_language_level "$work/build" "$standard"
check_examples "$work/build/examples" "$work/build/rzxml/librzxml.so.1" "add_subdirectory"
echo "subdirectory test: passed"
