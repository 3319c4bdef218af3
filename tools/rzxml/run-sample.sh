#!/usr/bin/env bash
# The main job, from a fresh machine: installs what the build needs, builds
# the library and the rzxml tool, then runs the tool on samples/catalog.xml:
# its outline, and the science-fiction books from 2000 on, newest first.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build build/default --target rzxml_tool >/dev/null
tool=build/default/rzxml

echo "== rzxml outline samples/catalog.xml"
"$tool" outline samples/catalog.xml
echo
echo "== rzxml select samples/catalog.xml book --where \"attrib.genre.value='Science Fiction'\"" \
     "--refine \"attrib.year.value>='2000'\" --sort \"year DESC\""
"$tool" select samples/catalog.xml book --where "attrib.genre.value='Science Fiction'" \
  --refine "attrib.year.value>='2000'" --sort "year DESC"
