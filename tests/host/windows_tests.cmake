# The Windows build's interface checks (the ABI record in cmake/abi is the
# Linux build's): rzxml.dll's export and import tables and both import
# libraries.
add_test(NAME host.DllExportsOnlyTheNineAndImportsOnlyTheSystem
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_exports.sh $<TARGET_FILE:rzxml> ${CMAKE_OBJDUMP}
          $<TARGET_LINKER_FILE:rzxml> "${RZXML_MSVC_IMPORT_LIBRARY}" ${CMAKE_NM})
