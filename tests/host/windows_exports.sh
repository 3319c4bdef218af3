#!/usr/bin/env bash
# rzxml.dll from outside: its export table holds exactly the nine names,
# undecorated; it imports only from the system (KERNEL32 and the C
# runtime), so no mingw runtime DLL has to travel with it; and both import
# libraries name exactly the nine exports.
# Arguments: rzxml.dll, objdump, librzxml.dll.a, rzxml.lib (may be absent), nm.
set -euo pipefail
dll=$1 objdump=$2 mingw_lib=$3 msvc_lib=$4 nm=$5
fail() { echo "windows exports: $*" >&2; exit 1; }
expected=$(printf '%s\n' CheckVersion CreateRZXMLAttribute CreateRZXMLElement CreateRZXMLListElement \
  CreateRZXMLTag DeleteRZXMLAttribute DeleteRZXMLElement DeleteRZXMLListElement DeleteRZXMLTag)

table=$("$objdump" -p "$dll")
# The name table follows "[Ordinal/Name Pointer] Table": lines "[ n] Name".
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
[ "$exports" = "$expected" ] || fail "exports differ from the nine:"$'\n'"$exports"
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$table" | tr '[:upper:]' '[:lower:]' | sort -u)
[ "$imports" = $'kernel32.dll\nmsvcrt.dll' ] || fail "imports from more than the system:"$'\n'"$imports"

# An import library defines, for each export, its pointer __imp_NAME (on
# 32-bit x86 __imp__NAME: C names take an underscore there, and the
# library strips it again for the undecorated export).
library_names() {
  "$nm" "$1" 2>/dev/null | awk '$2 == "T" || $2 == "I" { print $3 }' | sed -n "s/^__imp_$underscore//p" | sort -u
}
underscore=
[[ $("$objdump" -f "$dll") == *i386* ]] && ! [[ $("$objdump" -f "$dll") == *x86-64* ]] && underscore=_
for library in "$mingw_lib" "$msvc_lib"; do
  [ -e "$library" ] || fail "$library is missing"
  names=$(library_names "$library")
  [ "$names" = "$expected" ] || fail "$library names differ from the nine:"$'\n'"$names"
done
echo "windows exports: passed"
