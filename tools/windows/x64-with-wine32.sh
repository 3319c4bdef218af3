#!/usr/bin/env bash
# The x64 Windows build (build/windows, made by the windows preset) once
# more where 32-bit wine is present: a fresh prefix, which wine then boots
# with both halves (the 32-bit one loads DLLs from its own folders, which a
# boot with the test's WINEPATH used to break), and the tests that reach
# rzxml.dll as hosts do: the export and layout checks, the MSVC-ABI host,
# the package and the host tests. The test command runs this after
# tools/install-wine32.sh; the windows preset's own run, before it, is the
# one without 32-bit wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/windows
[ -e "$build/CTestTestfile.cmake" ] || { echo "x64-with-wine32: run the windows preset first" >&2; exit 1; }
[ -e /usr/lib/wine/wine ] || [ -x "${RZXML_WINE32_ROOT:-/opt/rzxml-wine32}/usr/lib/wine/wine64" ] ||
  { echo "x64-with-wine32: no 32-bit wine here (tools/install-wine32.sh installs it)" >&2; exit 1; }
bash tools/windows/wine-stop.sh "$build/wine"
rm -rf "$build/wine"
WINEDEBUG=-all ctest --test-dir "$build" -R '^(host\.|PublicLayout\.|Host\.)' --output-on-failure -j4 --no-tests=error
# The prefix has the 32-bit half: else this ran without 32-bit wine.
[ -e "$build/wine/drive_c/windows/syswow64/kernel32.dll" ] ||
  { echo "x64-with-wine32: the prefix was booted without its 32-bit half" >&2; exit 1; }
echo "x64-with-wine32: passed"
