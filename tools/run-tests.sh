#!/usr/bin/env bash
# Every test of the project, from a fresh clone: installs what the machine
# lacks, then runs the suite plain, built as C++20, under ASan+UBSan, the
# thread test under ThreadSanitizer, the suite under valgrind memcheck, and
# each fuzz target for a bounded time (seconds per target: $FUZZ_SECONDS,
# default 60), then the Windows build (rzxml.dll, mingw-w64) with its whole
# suite under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/check-format.sh
cmake --workflow --preset default
cmake --workflow --preset cxx20
cmake --workflow --preset sanitize
cmake --workflow --preset tsan
bash tests/reliability/valgrind.sh build/default
bash fuzz/run.sh "${FUZZ_SECONDS:-60}"
cmake --workflow --preset windows
