# Installation: the library with its SONAME links (on Windows rzxml.dll
# and both import libraries, and the .debug files of the stripped DLL and
# tool in the component "debug"), the headers (rzxml.h,
# rzxml.hpp and the rzxml/ folder it includes), the tool
# (tools/rzxml), a CMake package (find_package(rzxml) gives rzxml::rzxml)
# with a version file, and rzxml.pc for pkg-config. The target's include
# folder is stated once, by target_include_directories.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# On Windows the DLL goes to bin and its import libraries to lib.
install(TARGETS rzxml EXPORT rzxmlTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(RZXML_MSVC_IMPORT_LIBRARY)
  install(FILES ${RZXML_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(FILES include/rzxml.h include/rzxml.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/rzxml DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.hpp")
# The licence, the README and the manual it points into travel with every
# installation and so with the zip.
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md")

set(RZXML_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/rzxml)
# What the package's config file says the target is, on this platform.
if(WIN32)
  set(RZXML_PACKAGE_LIBRARY_FILES "${CMAKE_INSTALL_BINDIR}/rzxml.dll with its import libraries\n# ${CMAKE_INSTALL_LIBDIR}/librzxml.dll.a (mingw-w64) and ${CMAKE_INSTALL_LIBDIR}/rzxml.lib (MSVC)")
else()
  set(RZXML_PACKAGE_LIBRARY_FILES "${CMAKE_INSTALL_LIBDIR}/librzxml.so (librzxml.so.1 at run time)")
endif()
install(EXPORT rzxmlTargets NAMESPACE rzxml:: DESTINATION ${RZXML_CMAKE_DIR})
configure_package_config_file(cmake/rzxmlConfig.cmake.in
  ${PROJECT_BINARY_DIR}/rzxmlConfig.cmake
  INSTALL_DESTINATION ${RZXML_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/rzxmlConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rzxmlConfig.cmake ${PROJECT_BINARY_DIR}/rzxmlConfigVersion.cmake
  DESTINATION ${RZXML_CMAKE_DIR})
if(WIN32)
  # x64 or 32-bit x86: the package's toolchain file and its zip name it.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(RZXML_WINDOWS_ARCH i686)
  else()
    set(RZXML_WINDOWS_ARCH x86_64)
  endif()
  # The toolchain a mingw-w64 host on Linux builds with, beside the package.
  install(FILES cmake/toolchains/mingw-w64-${RZXML_WINDOWS_ARCH}.cmake DESTINATION ${RZXML_CMAKE_DIR})
endif()

# Paths in the .pc file follow the prefix pkg-config finds it under.
file(RELATIVE_PATH RZXML_PC_TO_PREFIX
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(cmake/rzxml.pc.in ${PROJECT_BINARY_DIR}/rzxml.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/rzxml.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# On Windows, `cpack` (in the build folder) makes a zip of the installation
# with stripped binaries, and a second one, -debug.zip, of their .debug
# files (cmake/debug_info.cmake): unpacked over the first, they sit beside
# the binaries, where a debugger looks.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME rzxml)
  set(CPACK_PACKAGE_VENDOR rzxml)
  set(CPACK_SYSTEM_NAME windows-${RZXML_WINDOWS_ARCH})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rzxml: an in-process XML library for UTF-16 text")
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(rzxml_zip rzxml-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
  set(CPACK_ARCHIVE_UNSPECIFIED_FILE_NAME ${rzxml_zip})
  set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${rzxml_zip}-debug)
  include(CPack)
endif()
