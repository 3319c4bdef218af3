#!/usr/bin/env bash
# Stops the wineserver that tools/windows/wine-run.sh started for PREFIX.
#   tools/windows/wine-stop.sh PREFIX
set -uo pipefail
export WINEPREFIX=$1
[ -d "$WINEPREFIX" ] || exit 0
# -w: until it is gone, so that a run right after this one cannot reach a
# server on its way out.
wineserver -k </dev/null >/dev/null 2>&1
wineserver -w </dev/null >/dev/null 2>&1
exit 0
