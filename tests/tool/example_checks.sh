# What the programs in examples/ print, and a check that runs a build of
# them. Sourced by the scripts that build the examples against rzxml as a
# consumer would (installed package, add_subdirectory); they define fail.

expected_summary="2002 Oberon's Legacy
2000 Maeve Ascendant
id=bk103
genre=Fantasy
year=2002
<book id='bk103' genre='Fantasy' year='2002'><title>Oberon&apos;s Legacy</title></book>
1catalog
2book
3title
2book
3title
2book
3title"
expected_first="2002 Oberon's Legacy
2000 Maeve Ascendant
1catalog
2book
3title
2book
3title"
expected_build="price 3
<shop><item name='tea' price='3'></item><item name='cup'></item></shop>
malformed at 2:9
unread content at 2:1
invalid UTF-8 at byte offset 6"
expected_dlopen="washer
nut
<inventory><item name='bolt' count='120'/><item name='nut' count='75'/><item name='washer' count='300'/></inventory>"

# check_examples FOLDER LIBRARY HOW: runs the examples built in FOLDER,
# dlopen_host loading LIBRARY; HOW names the build in messages.
check_examples() {
  local dir=$1 library=$2 how=$3
  [ "$("$dir/catalog_summary")" = "$expected_summary" ] || fail "catalog_summary ($how) printed: $("$dir/catalog_summary")"
  [ "$("$dir/first_host")" = "$expected_first" ] || fail "first_host ($how) printed: $("$dir/first_host")"
  [ "$("$dir/dlopen_host" "$library")" = "$expected_dlopen" ] || fail "dlopen_host ($how) failed"
  [ "$("$dir/build_and_load" "$dir/shop.xml")" = "$expected_build" ] || fail "build_and_load ($how) printed: $("$dir/build_and_load" "$dir/shop.xml")"
  [ "$(cat "$dir/shop.xml")" = "<shop><item name='tea' price='3'></item><item name='cup'></item></shop>" ] || fail "build_and_load ($how) wrote: $(cat "$dir/shop.xml")"
}
