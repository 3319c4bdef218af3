#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time, all at once, on
# top of its committed corpus (fuzz/corpus/<target>, read only: new inputs
# go to a scratch directory). Any crash, leak, sanitizer report or broken
# check fails the run; the report and the reproducer are printed and kept
# in build/fuzz/findings/.
#
#   fuzz/run.sh [seconds per target]        (default 60, or $FUZZ_SECONDS)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-60}}

cmake --workflow --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=build/fuzz/findings
mkdir -p "$findings"

targets=(parse select edit transcode scan layer_writer damage parallel)
for target in "${targets[@]}"; do
  dict=markup
  [ "$target" = select ] && dict=select
  [ "$target" = transcode ] && dict=utf8
  mkdir -p "$work/$target" "fuzz/corpus/$target"
  (
    rc=0
    "build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
      -print_final_stats=1 -dict="fuzz/dict/$dict.dict" -artifact_prefix="$work/$target-" \
      "$work/$target" "fuzz/corpus/$target" >"$work/$target.log" 2>&1 || rc=$?
    echo "$rc" >"$work/$target.rc"
  ) &
done
wait

status=0
for target in "${targets[@]}"; do
  rc=$(cat "$work/$target.rc")
  summary=$(grep -E '^#[0-9]+' "$work/$target.log" | tail -1 || true)
  echo "fuzz $target: exit $rc; ${summary:-no progress line}"
  if [ "$rc" != 0 ]; then
    status=1
    echo "---- $target report (last 60 lines)"
    tail -60 "$work/$target.log"
    for artifact in "$work/$target"-*; do
      [ -e "$artifact" ] || continue
      kept="$findings/$(basename "$artifact")"
      cp "$artifact" "$kept"
      echo "---- reproducer $kept (base64), replay: build/fuzz/fuzz/${target}_fuzzer $kept"
      base64 -w 76 "$artifact"
    done
  fi
done
exit "$status"
