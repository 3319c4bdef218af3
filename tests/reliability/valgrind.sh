#!/usr/bin/env bash
# valgrind memcheck over every test executable of a plain build: any
# memory error or leak fails. The tests of million-element trees and of
# inputs sized to the limits are left out (valgrind makes them take too
# long); the sanitize preset runs them under ASan and LeakSanitizer.
#
#   tests/reliability/valgrind.sh [build dir]      (default build/default)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
skip=${VALGRIND_SKIP:-'*Million*:*Deep*:*LongChain*:WideTree.*:*TooLarge*:*LongerThanTheLimit*:*AMillion*'}
jobs=${VALGRIND_JOBS:-$(nproc)}
command -v valgrind >/dev/null || { echo "valgrind: not installed" >&2; exit 1; }

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
mapfile -t executables < <(find "$build/tests" -type f -executable -not -path '*/CMakeFiles/*' | sort)
[ ${#executables[@]} -gt 0 ] || { echo "valgrind: no test executables under $build/tests" >&2; exit 1; }

run_one() {
  local exe=$1 log=$2
  # Tests that look for their own files run from their build directory.
  (cd "$(dirname "$exe")" &&
    valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
      --errors-for-leak-kinds=definite,indirect --suppressions="$suppressions" -q \
      "./$(basename "$exe")" --gtest_filter="-$skip" --gtest_brief=1) >"$log" 2>&1
}
export -f run_one
suppressions=$PWD/tests/reliability/valgrind.supp
export skip suppressions

status=0
printf '%s\n' "${executables[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2/$(basename "$1").log" && echo "valgrind ok   $1" || { echo "valgrind FAIL $1"; exit 1; }' _ {} "$logs" ||
  status=1
if [ "$status" != 0 ]; then
  for log in "$logs"/*.log; do
    if grep -qE '^==[0-9]+== ([A-Z]|  )|FAILED' "$log"; then
      echo "---- $(basename "$log" .log)"
      tail -80 "$log"
    fi
  done
fi
exit "$status"
