# Installation: the library with its SONAME links, the headers (rzxml.h,
# rzxml.hpp and the rzxml/ folder it includes), the tool
# (tools/rzxml), a CMake package (find_package(rzxml) gives rzxml::rzxml)
# with a version file, and rzxml.pc for pkg-config. The target's include
# folder is stated once, by target_include_directories.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS rzxml EXPORT rzxmlTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/rzxml.h include/rzxml.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/rzxml DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.hpp")

set(RZXML_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/rzxml)
install(EXPORT rzxmlTargets NAMESPACE rzxml:: DESTINATION ${RZXML_CMAKE_DIR})
configure_package_config_file(cmake/rzxmlConfig.cmake.in
  ${PROJECT_BINARY_DIR}/rzxmlConfig.cmake
  INSTALL_DESTINATION ${RZXML_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/rzxmlConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rzxmlConfig.cmake ${PROJECT_BINARY_DIR}/rzxmlConfigVersion.cmake
  DESTINATION ${RZXML_CMAKE_DIR})

# Paths in the .pc file follow the prefix pkg-config finds it under.
file(RELATIVE_PATH RZXML_PC_TO_PREFIX
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(cmake/rzxml.pc.in ${PROJECT_BINARY_DIR}/rzxml.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/rzxml.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
