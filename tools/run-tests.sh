#!/usr/bin/env bash
# Every test of the project, from a fresh clone: installs what the machine
# lacks, then runs the suite as released, built as C++20, with the portable loops
# only, on the reference paths only, for aarch64 under qemu, with clang++ (libstdc++ and libc++), under
# ASan+UBSan, the thread test under ThreadSanitizer, the suite under
# valgrind memcheck, and
# each fuzz target for a bounded time (seconds per target: $FUZZ_SECONDS,
# default 60), builds the benchmarks (so they keep building; bench/run runs
# them), then the Windows build (rzxml.dll, mingw-w64) with its whole
# suite under wine, then 32-bit wine and the 32-bit Windows build with its
# suite under it, and the x64 host tests again with 32-bit wine present.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each step prints how long it took, so a slow machine shows where its
# time goes.
step() {
  local start=$SECONDS
  "$@"
  echo "run-tests: '$*' took $((SECONDS - start)) s"
}
step bash tools/install-deps.sh
step bash tools/check-format.sh
step cmake --workflow --preset default
step cmake --workflow --preset cxx20
step cmake --workflow --preset portable
step cmake --workflow --preset reference
step cmake --workflow --preset aarch64
step cmake --workflow --preset clang
step cmake --workflow --preset libcxx
step cmake --workflow --preset sanitize
step cmake --workflow --preset tsan
step bash tests/reliability/valgrind.sh build/default
step bash fuzz/run.sh "${FUZZ_SECONDS:-60}"
step bash bench/run --build-only
step cmake --workflow --preset windows
step bash tools/install-wine32.sh
step cmake --workflow --preset windows32
step bash tools/windows/x64-with-wine32.sh
echo "run-tests: all steps passed in $SECONDS s"
