# The Windows build (mingw-w64, cmake/toolchains/): rzxml.dll with exactly
# the nine exports of rzxml.def and no mingw runtime DLL beside it, its
# import libraries for mingw-w64 (librzxml.dll.a) and MSVC (rzxml.lib), and
# wine in front of the test executables when cross-compiling. The DLL and
# the tool are stripped, their debug information beside them
# (cmake/debug_info.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/debug_info.cmake)

set(RZXML_DEF_FILE ${PROJECT_SOURCE_DIR}/cmake/rzxml.def)
target_sources(rzxml PRIVATE ${RZXML_DEF_FILE} ${PROJECT_SOURCE_DIR}/src/exports/dll_main.cpp)
set_target_properties(rzxml PROPERTIES
  PREFIX ""
  IMPORT_PREFIX "lib"
  IMPORT_SUFFIX ".dll.a")
# libgcc, libstdc++ and winpthread go inside the DLL: it imports only from
# the system (KERNEL32 and the C runtime).
target_link_options(rzxml PRIVATE -static -Wl,--no-undefined)
rzxml_split_debug_info(rzxml)

# The MSVC-style import library, from the same .def, next to the DLL.
find_program(RZXML_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14)
# The slots are thiscall on 32-bit x86 for MSVC and mingw-w64 alike, and the
# nine exports are cdecl: their names in rzxml.def carry no decoration.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(RZXML_DLLTOOL_MACHINE i386)
else()
  set(RZXML_DLLTOOL_MACHINE i386:x86-64)
endif()
if(RZXML_DLLTOOL)
  set(RZXML_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/rzxml.lib)
  add_custom_command(OUTPUT ${RZXML_MSVC_IMPORT_LIBRARY}
    COMMAND ${RZXML_DLLTOOL} -m ${RZXML_DLLTOOL_MACHINE} -d ${RZXML_DEF_FILE} -D rzxml.dll -l ${RZXML_MSVC_IMPORT_LIBRARY}
    DEPENDS ${RZXML_DEF_FILE}
    COMMENT "Making the MSVC import library rzxml.lib")
  add_custom_target(rzxml_msvc_import_library ALL DEPENDS ${RZXML_MSVC_IMPORT_LIBRARY})
else()
  message(WARNING "llvm-dlltool not found: no rzxml.lib for MSVC hosts (run tools/install-deps.sh)")
endif()

# The test executables use the mingw runtime DLLs (libstdc++'s own
# allocations then stay out of the failing allocator's sight, as on Linux);
# wine finds them through WINEPATH.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(RZXML_WINE wine)
  if(RZXML_WINE)
    set(runtime_dirs "")
    # libgcc is libgcc_s_seh-1.dll on x64, libgcc_s_dw2-1.dll on 32-bit x86.
    foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
        OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(IS_ABSOLUTE "${runtime_path}")
        get_filename_component(runtime_dir ${runtime_path} DIRECTORY)
        get_filename_component(runtime_dir ${runtime_dir} REALPATH)
        list(APPEND runtime_dirs ${runtime_dir})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES runtime_dirs)
    list(JOIN runtime_dirs ":" runtime_dirs)
    set(runtime_dirs --path=${runtime_dirs})
    set(RZXML_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine)
    # Under wine the build machine's files are on drive Z:, so a test that
    # opens one by full path puts this in front of it.
    set(RZXML_EMULATED_PATH_PREFIX "Z:")
    set(CMAKE_CROSSCOMPILING_EMULATOR
      ${PROJECT_SOURCE_DIR}/tools/windows/wine-run.sh ${RZXML_WINE_PREFIX} ${runtime_dirs})
  else()
    message(WARNING "wine not found: the Windows tests cannot run here (run tools/install-deps.sh)")
  endif()
endif()
