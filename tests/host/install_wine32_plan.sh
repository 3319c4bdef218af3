#!/usr/bin/env bash
# tools/install-wine32.sh's plan (--dry) against a made-up archive and
# machine (fake_apt/): it holds each i386 package to its installed amd64
# twin's version, so that no amd64 package is upgraded; where the archive
# lacks a twin's version it falls back to unpacking wine32 with libc6:i386
# alone from apt; and where even libc6 cannot be held it refuses.
# Argument: the source folder.
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install-wine32 plan: $*" >&2; exit 1; }

# plan AVAILABLE INSTALLED: the script's output and status (as "status N").
plan() {
  mkdir -p "$work/apt"
  printf '%s\n' "$1" >"$work/apt/available"
  printf '%s\n' "$2" >"$work/apt/installed"
  local status=0
  PATH="$source/tests/host/fake_apt:$PATH" FAKE_APT=$work/apt RZXML_SYSTEM_WINE32=$work/none \
    RZXML_WINE32_ROOT=$work/none bash "$source/tools/install-wine32.sh" --dry >"$work/out" 2>&1 || status=$?
  cat "$work/out"
  echo "status $status"
}
has() { grep -qxF -- "$2" <<<"$1" || fail "$3: no line '$2' in:"$'\n'"$1"; }
lacks() { ! grep -qxF -- "$2" <<<"$1" || fail "$3: a line '$2' in:"$'\n'"$1"; }
installed='libc6 2.36-9+deb12u14
libfoo 1.0-1
wine64 8.0~repack-4'

# The archive still holds both twins' versions, behind newer ones.
out=$(plan 'libc6 2.36-9+deb12u15 2.36-9+deb12u14
libfoo 1.0-1+b2 1.0-1
libbar 3.1' "$installed")
case=held
has "$out" "status 0" $case
grep -q '^install-wine32: wine32:i386 from apt' <<<"$out" || fail "$case: not from apt: $out"
has "$out" "libc6:i386=2.36-9+deb12u14" $case
has "$out" "libfoo:i386=1.0-1" $case
has "$out" "wine32:i386" $case
lacks "$out" "libc6:i386" $case
lacks "$out" "libbar:i386=3.1" $case

# libfoo's installed version has left the archive: no wine32 from apt.
out=$(plan 'libc6 2.36-9+deb12u15 2.36-9+deb12u14
libfoo 1.0-1+b2' "$installed")
case=unpacked
has "$out" "status 0" $case
grep -q '^install-wine32: apt cannot install wine32:i386 without changing amd64 packages (1 lines' <<<"$out" || fail "$case: no fallback: $out"
has "$out" "libc6:i386=2.36-9+deb12u14" $case
has "$out" "wine32:i386=8.0~repack-4 (unpacked)" $case
has "$out" "libwine:i386=8.0~repack-4 (unpacked)" $case
lacks "$out" "libfoo:i386=1.0-1+b2" $case

# Nor libc6's: nothing can be installed without an upgrade.
out=$(plan 'libc6 2.36-9+deb12u15
libfoo 1.0-1' "$installed")
case=refused
has "$out" "status 1" $case
has "$out" "Inst libc6 [2.36-9+deb12u14] (2.36-9+deb12u15 Debian [amd64])" $case
grep -q 'even libc6:i386 would change the amd64 packages above' <<<"$out" || fail "$case: not refused: $out"
echo "install-wine32 plan: passed"
