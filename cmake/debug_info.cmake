# The Windows binaries are installed stripped. Each one's debug information
# and symbol table go to NAME.debug beside it, which the binary names (.gnu_debuglink: gdb
# finds the file in the binary's folder), right after every link, so the
# build tree holds the same pair. The installation puts the .debug files
# into the component "debug", which cpack zips apart from the rest.
include(GNUInstallDirs)

function(rzxml_split_debug_info target)
  set(binary $<TARGET_FILE:${target}>)
  set(debug_file $<TARGET_FILE:${target}>.debug)
  # The link names the file by its name alone, with the CRC of its bytes,
  # so it is made first.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${binary} ${debug_file}
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug_file} ${binary}
    VERBATIM)
  if(RZXML_INSTALL)
    install(FILES ${debug_file} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT debug)
  endif()
endfunction()
