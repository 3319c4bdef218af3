#!/usr/bin/env bash
# The main job, from a fresh machine: installs only what building the
# library and the rzxml tool needs (tools/install-deps.sh build), builds them
# in build/sample without the tests, then runs the tool on samples/catalog.xml
# and prints a short summary: the size of its outline, and the science-fiction
# books from 2000 on, newest first, by year and title.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh build
cmake -S . -B build/sample -G Ninja -DCMAKE_BUILD_TYPE=Release -DRZXML_BUILD_TESTS=OFF >/dev/null
cmake --build build/sample --target rzxml_tool >/dev/null
tool=build/sample/rzxml
sample=samples/catalog.xml
where="attrib.genre.value='Science Fiction'"
refine="attrib.year.value>='2000'"

echo "built: build/sample/librzxml.so.1 and build/sample/rzxml ($("$tool" --version))"
echo "== rzxml outline $sample"
"$tool" outline "$sample" | awk '
  /^1[^0-9]/ { root = substr($0, 2) }
  /^2[^0-9]/ { n[substr($0, 2)]++ }
  END {
    printf "%d lines, one per element; the root %s holds", NR, root
    for (name in n) printf " %d %s", n[name], name
    printf "\n"
  }'
echo "== rzxml select $sample book --where \"$where\" --refine \"$refine\" --sort \"year DESC\""
count=$("$tool" select "$sample" book --where "$where" --refine "$refine" --count)
echo "$count books; their years:"
"$tool" select "$sample" book --where "$where" --refine "$refine" --sort "year DESC" --attr year | paste -sd ' ' -
echo "the newest, as the library writes it:"
"$tool" select "$sample" book --where "$where" --refine "$refine" --sort "year DESC" | head -1
