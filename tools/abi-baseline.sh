#!/usr/bin/env bash
# Records the binary interface of librzxml.so.1 in cmake/abi/librzxml.so.1.abi,
# which the host.AbiMatchesBaseline test compares the built library against.
# Run it only when a change of the interface is intended, on the default
# preset's build (RelWithDebInfo, so the library carries DWARF):
#
#   cmake --build --preset default && bash tools/abi-baseline.sh
#
#   tools/abi-baseline.sh [library [record]]
#       (default build/default/librzxml.so.1 into cmake/abi/librzxml.so.1.abi)
#
# clang's debug information describes the destructors otherwise than g++'s
# (one entry, in its slot, where g++ names each variant), so clang builds
# are compared with a record of their own, read from the clang preset's
# build; re-record both when the interface changes:
#
#   cmake --build --preset clang &&
#     bash tools/abi-baseline.sh build/clang/librzxml.so.1 cmake/abi/librzxml.so.1.clang.abi
set -euo pipefail
cd "$(dirname "$0")/.."
library=${1:-build/default/librzxml.so.1}
record=${2:-cmake/abi/librzxml.so.1.abi}
command -v abidw >/dev/null || { echo "abi-baseline: abidw not installed (tools/install-deps.sh)" >&2; exit 1; }
[ -e "$library" ] || { echo "abi-baseline: no $library; build the default preset first" >&2; exit 1; }

# Locations, the build directory, the checkout's path and the C library's
# functions that the library calls are left out, so the record is the same
# from any checkout and changes with the interface alone.
abidw --no-show-locs --no-corpus-path --no-comp-dir-path --no-elf-needed --drop-undefined-syms \
  --suppressions cmake/abi/public_types.suppr "$library" |
  sed "s|$PWD/||g" >"$record"
echo "abi-baseline: wrote $record from $library"
