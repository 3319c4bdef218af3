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
<shop><item name='tea' price='3'/><item name='cup'/></shop>
malformed at 2:9
unread content at 2:1
invalid UTF-8 at byte offset 6"
expected_dlopen="washer
nut
<inventory><item name='bolt' count='120'/><item name='nut' count='75'/><item name='washer' count='300'/></inventory>"

expected_edit="note 3:3 comment
3 hammer
1 apple & pear
4 bread
tool saw
tool hammer
read back: the same tree
<shop><item id='3' price='18'>hammer</item><item id='1' kind='food' price='5'>apple &amp; pear</item><group><item id='2' price='6.3'>saw</item></group><item id='5'>café crème</item></shop>"
expected_saved="<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<shop>
  <item id='3' price='18'>hammer</item>
  <item id='1' kind='food' price='5'>apple &amp; pear</item>
  <group>
    <item id='2' price='6.3'>saw</item>
  </group>
  <item id='5'>café crème</item>
</shop>"
expected_interface="shop holds 3 elements
item id=3 text 'hammer'
item id=1 text 'apple & pear'
group id=none text ''
tool saw at 7
tool hammer at 20
<shop><item id='3' kind='tool' price='6'>hammer</item><group><item id='2' kind='tool' price='6'>saw</item></group><item id='5'>glue</item></shop>
1shop
2item
2group
3item
2item"
expected_u8="crème brûlée
pão de queijo
<carte><plat nom='crème brûlée' épicé='non'/><plat nom='smørrebrød' épicé='oui'/><plat nom='pão de queijo' épicé='non'/></carte>"

# check_examples FOLDER LIBRARY HOW: runs the examples built in FOLDER,
# dlopen_host loading LIBRARY; HOW names the build in messages.
check_examples() {
  local dir=$1 library=$2 how=$3
  [ "$("$dir/catalog_summary")" = "$expected_summary" ] || fail "catalog_summary ($how) printed: $("$dir/catalog_summary")"
  [ "$("$dir/first_host")" = "$expected_first" ] || fail "first_host ($how) printed: $("$dir/first_host")"
  [ "$("$dir/dlopen_host" "$library")" = "$expected_dlopen" ] || fail "dlopen_host ($how) failed"
  [ "$("$dir/build_and_load" "$dir/shop.xml")" = "$expected_build" ] || fail "build_and_load ($how) printed: $("$dir/build_and_load" "$dir/shop.xml")"
  [ "$(cat "$dir/shop.xml")" = "<shop><item name='tea' price='3'/><item name='cup'/></shop>" ] || fail "build_and_load ($how) wrote: $(cat "$dir/shop.xml")"
  [ "$("$dir/edit_and_save" "$source/samples/shop.xml" "$dir/edited.xml")" = "$expected_edit" ] || fail "edit_and_save ($how) printed: $("$dir/edit_and_save" "$source/samples/shop.xml" "$dir/edited.xml")"
  [ "$(cat "$dir/edited.xml")" = "$expected_saved" ] || fail "edit_and_save ($how) wrote: $(cat "$dir/edited.xml")"
  [ "$("$dir/interface_host")" = "$expected_interface" ] || fail "interface_host ($how) printed: $("$dir/interface_host")"
  [ "$("$dir/u8_names")" = "$expected_u8" ] || fail "u8_names ($how) printed: $("$dir/u8_names")"
}

# check_language_level BUILD STANDARD: the examples' Ninja build in BUILD
# compiles catalog_summary at C++STANDARD (nothing to check when empty), so
# a level the build asks for reaches the examples and is not reset to 17.
check_language_level() {
  local build=$1 standard=$2
  [ -n "$standard" ] || return 0
  awk '/^build [^:]*catalog_summary\.cpp\.o:/ { found = 1; next } found && /^ *FLAGS =/ { print; exit }' \
    "$build/build.ninja" | grep -Eq -- "-std=(c|gnu)\+\+$standard( |$)" ||
    fail "the examples do not compile as C++$standard"
}
