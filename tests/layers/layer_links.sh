#!/usr/bin/env bash
# The library's links follow its layers: the objects of each layer leave
# undefined only symbols that a layer below (or the layer itself) defines,
# the C and C++ runtime and the system (symbols no layer defines), and the
# operations of the four interface classes, which the classes' vtables bind
# across the layers by design (a model object's vtable names the markup
# layer's Parse, say).
# Arguments: the nm program, include/rzxml.h, then one NAME=OBJECTS per
# layer from the bottom up, OBJECTS separated by "|".
set -euo pipefail
nm=$1 header=$2
shift 2

# "Class Operation" for every virtual operation the header declares.
operations=$(awk '
  /^class RZXML[A-Za-z]+ \{/ { class = $2 }
  /^};/ { class = "" }
  class != "" && /virtual/ {
    line = $0
    sub(/\(.*/, "", line)
    n = split(line, words, /[ *&]+/)
    print class, words[n]
  }' "$header")
[ -n "$operations" ] || { echo "layer_links: no virtual operations found in $header" >&2; exit 1; }

# One line per symbol: layer index, D (defined) or U (undefined), object,
# mangled name.
table=$(mktemp)
trap 'rm -f "$table"' EXIT
index=0
names=()
for layer in "$@"; do
  name=${layer%%=*}
  names+=("$name")
  IFS='|' read -r -a objects <<<"${layer#*=}"
  [ ${#objects[@]} -gt 0 ] || { echo "layer_links: layer $name has no objects" >&2; exit 1; }
  for object in "${objects[@]}"; do
    "$nm" --defined-only "$object" | awk -v i="$index" -v o="${object##*/}" '$2 ~ /^[A-TV-Z]$|^u$/ { print i, "D", o, $3 }'
    "$nm" --undefined-only "$object" | awk -v i="$index" -v o="${object##*/}" '{ print i, "U", o, $NF }'
  done >>"$table"
  index=$((index + 1))
done

# Undefined symbols whose lowest defining layer lies above the user's.
violations=$(awk '
  $2 == "D" && (!($4 in lowest) || $1 < lowest[$4]) { lowest[$4] = $1 }
  $2 == "U" { uses[NR] = $0 }
  END {
    for (n in uses) {
      split(uses[n], f, " ")
      if ((f[4] in lowest) && lowest[f[4]] > f[1]) print f[1], lowest[f[4]], f[3], f[4]
    }
  }' "$table" | sort -u)

status=0
while read -r user owner object symbol; do
  [ -n "$symbol" ] || continue
  # On 32-bit x86 Windows every symbol has one more underscore in front.
  readable=$(printf '%s\n' "${symbol/#__Z/_Z}" | c++filt)
  # An interface class's own operation, destructor included: bound by vtable.
  if [[ $readable =~ ^(RZXML[A-Za-z]+)::(~?[A-Za-z]+)\( ]]; then
    class=${BASH_REMATCH[1]} operation=${BASH_REMATCH[2]}
    if [ "$operation" = "~$class" ] || grep -qx "$class $operation" <<<"$operations"; then continue; fi
  fi
  echo "layer ${names[$user]}: $object uses $readable, defined in layer ${names[$owner]}" >&2
  status=1
done <<<"$violations"
[ $status -eq 0 ] && echo "layer_links: ${names[*]} link only downwards"
exit $status
