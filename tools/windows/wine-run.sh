#!/usr/bin/env bash
# Runs a Windows program under wine: the emulator CTest puts in front of the
# Windows build's test executables.
#   tools/windows/wine-run.sh PREFIX [--path=DIR[:DIR]...]... PROGRAM [ARGUMENT]...
# --path adds folders where wine looks for DLLs (WINEPATH, for PROGRAM
# only: booting the prefix with it set lets wine load a DLL of those
# folders, such as mingw-w64's zlib1.dll, in place of its own, which breaks
# the boot where 32-bit wine is installed); PREFIX is the
# wine prefix, made on first use (about 700 MB, so it lives in
# the build folder). One persistent wineserver serves every run; it is
# started here, detached, with its standard streams on /dev/null: a server
# that wine starts on its own inherits the caller's pipes, and ctest, which
# reads them to the end, then waits for the server (2.5 s a test, or for
# ever). tools/windows/wine-stop.sh stops it; idle, it stops by itself
# after five minutes.
set -euo pipefail
# 32-bit wine unpacked by tools/install-wine32.sh where apt could not
# install it: the same wine with both halves, so 64-bit programs run under
# it too once it is there, as under an installed wine32.
wine=wine
private_wine=${RZXML_WINE32_ROOT:-/opt/rzxml-wine32}/usr/lib/wine/wine64
[ -e /usr/lib/wine/wine ] || [ ! -x "$private_wine" ] || wine=$private_wine
prefix=$1
shift
dll_path=${WINEPATH:-}
unset WINEPATH
while [[ ${1:-} == --path=* ]]; do
  IFS=: read -r -a folders <<<"${1#--path=}"
  for folder in "${folders[@]}"; do
    dll_path="${dll_path:+$dll_path;}Z:${folder//\//\\}"
  done
  shift
done
# No Mono or Gecko: making the prefix would offer to download them.
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$prefix"
{
  flock 9
  # Exit status 2: this prefix's server is running already. A fresh one
  # gets its services (winedevice.exe) from wineboot at once, detached too:
  # started by the first program, they would hold that program's pipes.
  # Neither the server nor the services may keep the lock (fd 9).
  # Any other status ends the run with a word why (set -e alone would end
  # it silently, which looks like a program that wine failed to start).
  status=0
  wineserver -p300 </dev/null >/dev/null 2>&1 9>&- || status=$?
  case $status in
    0) started=1 ;;
    2) started=0 ;;
    *)
      echo "wine-run.sh: wineserver failed to start (exit status $status)" >&2
      exit 1
      ;;
  esac
  if [ ! -e "$prefix/.rzxml-booted" ]; then
    setarch "$(uname -m)" -R "$wine" wineboot -i </dev/null >/dev/null 2>&1 9>&- ||
      { echo "wine-run.sh: wineboot -i failed in $prefix" >&2; exit 1; }
    touch "$prefix/.rzxml-booted"
  elif [ $started = 1 ]; then
    setarch "$(uname -m)" -R "$wine" wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
} 9>"$prefix/.lock"
# Without address space randomisation: now and then it puts something where
# wine maps the shared user data (0x7ffe0000), and the program never starts
# ("failed to map the shared user data", exit status 1, nothing written).
# The processes the program starts inherit that (the tool tests' tool).
[ -z "$dll_path" ] || export WINEPATH=$dll_path
exec setarch "$(uname -m)" -R "$wine" "$@"
