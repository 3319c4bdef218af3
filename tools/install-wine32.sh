#!/usr/bin/env bash
# Installs 32-bit wine for the i686 Windows suite without touching a single
# amd64 package (others build on the machine). Debian installs an i386
# library only at the very version of its amd64 twin, and a machine's amd64
# packages often lag the archive: left to itself apt would upgrade libc6,
# systemd and many more. So each i386 package with an installed amd64 twin
# is held to that twin's version, and a dry run must show no amd64 upgrade
# or removal before anything is installed.
#
# Where the archive no longer holds some twin's version (the machine lags
# the archive's last point release), wine32:i386 cannot be installed that
# way at all. Then Debian's own wine32 and libwine i386 packages, at the
# installed wine64's version, are unpacked into $RZXML_WINE32_ROOT (default
# /opt/rzxml-wine32) with a copy of the wine64 loader beside them: a wine
# with both halves that tools/windows/wine-run.sh uses when it finds it. It
# needs only libc6:i386 from apt, which the archive holds at the installed
# version; wine's other i386 libraries serve windows and sound, which the
# tests never open.
#
#   bash tools/install-wine32.sh          install (as root)
#   bash tools/install-wine32.sh --dry    print the plan only
# (RZXML_SYSTEM_WINE32 names installed wine32's loader, for the plan's test.)
set -euo pipefail
dry=${1:-}
root=${RZXML_WINE32_ROOT:-/opt/rzxml-wine32}
[ -e "${RZXML_SYSTEM_WINE32:-/usr/lib/wine/wine}" ] || [ -x "$root/usr/lib/wine/wine64" ] && exit 0
export DEBIAN_FRONTEND=noninteractive

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  [ "$dry" = --dry ] && { echo "install-wine32: would add the i386 architecture"; exit 0; }
  dpkg --add-architecture i386
fi
compgen -G '/var/lib/apt/lists/*binary-i386_Packages*' >/dev/null || apt-get update -qq

installed_version() { # the installed version of an amd64 package, or nothing
  dpkg-query -W -f='${db:Status-Abbrev} ${Version}' "$1:amd64" 2>/dev/null |
    awk '$1 == "ii" { print $2 }' || true
}
available_for_i386() { # does the archive hold PACKAGE:i386 at VERSION?
  apt-cache madison "$1:i386" 2>/dev/null | awk -F' \\| ' '{ print $2 }' |
    grep -qxF "$2"
}

# plan PACKAGE...: a dry run of installing PACKAGE... with every i386
# package that has an amd64 twin held to the twin's version; sets request
# (what to pass to apt-get install) and plan (apt's dry run); fails when the
# plan upgrades or removes an amd64 package.
plan() {
  request=("$@")
  local -A held=()
  local pkg version added
  for _ in $(seq 1 30); do
    plan=$(apt-get -s install --no-install-recommends "${request[@]}" 2>&1) || { touched=$plan; return 1; }
    added=0
    while read -r pkg; do
      [ -n "${held[$pkg]:-}" ] && continue
      version=$(installed_version "$pkg")
      [ -n "$version" ] || continue
      available_for_i386 "$pkg" "$version" || continue
      held[$pkg]=$version
      request=($(printf '%s\n' "${request[@]}" | grep -vxF "$pkg:i386" || true) "$pkg:i386=$version")
      added=1
    done < <(sed -n 's/^Inst \([^ :]*\):i386 .*/\1/p' <<<"$plan")
    [ "$added" = 1 ] || break
  done
  # An upgrade ("Inst NAME [OLD] (NEW ...)") or a removal would change the
  # machine under everyone's builds.
  touched=$(grep -E '^(Inst [^ ]+ \[|Remv )' <<<"$plan" || true)
  [ -z "$touched" ]
}

if plan wine32:i386; then
  echo "install-wine32: wine32:i386 from apt, $(grep -c '^Inst ' <<<"$plan") i386 packages"
  [ "$dry" = --dry ] && { printf '%s\n' "${request[@]}"; exit 0; }
  apt-get install -y -qq --no-install-recommends "${request[@]}"
  exit 0
fi
echo "install-wine32: apt cannot install wine32:i386 without changing amd64 packages ($(wc -l <<<"$touched") lines of its plan); unpacking Debian's wine32 into $root instead"
wine_version=$(installed_version wine64)
[ -n "$wine_version" ] || { echo "install-wine32: wine64 is not installed" >&2; exit 1; }
if ! plan libc6:i386; then
  echo "$touched" >&2
  echo "install-wine32: even libc6:i386 would change the amd64 packages above" >&2
  exit 1
fi
if [ "$dry" = --dry ]; then
  printf '%s\n' "${request[@]}" "wine32:i386=$wine_version (unpacked)" "libwine:i386=$wine_version (unpacked)"
  exit 0
fi
apt-get install -y -qq --no-install-recommends "${request[@]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download -qq "wine32:i386=$wine_version" "libwine:i386=$wine_version" 2>/dev/null)
mkdir -p "$work/root"
for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/root"; done
# What the packages' triggers would do: wine loads zlib1.dll from its own
# folder of Windows DLLs.
cp /usr/i686-w64-mingw32/lib/zlib1.dll "$work/root/usr/lib/i386-linux-gnu/wine/i386-windows/"
# The 64-bit half stays the system's: the loader, copied, finds its
# libraries beside itself and starts 32-bit programs with the 32-bit loader
# in the same folder.
cp /usr/lib/wine/wine64 "$work/root/usr/lib/wine/"
mkdir -p "$work/root/usr/lib/x86_64-linux-gnu"
ln -s /usr/lib/x86_64-linux-gnu/wine "$work/root/usr/lib/x86_64-linux-gnu/wine"
rm -rf "$work/root/usr/share/doc" "$work/root/usr/share/bug" "$work/root/usr/share/lintian"
rm -rf "$root"
mkdir -p "$(dirname "$root")"
mv "$work/root" "$root"
echo "install-wine32: 32-bit wine $wine_version in $root"
