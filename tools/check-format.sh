#!/usr/bin/env bash
# Fails when a C or C++ file of the tree is not laid out as .clang-format
# says; `bash tools/check-format.sh --fix` lays them out.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.c' '*.cpp' ':!:fuzz/corpus/*')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
  echo "check-format: ${#files[@]} files laid out as .clang-format says"
fi
