# The Windows build's interface checks (the ABI record in cmake/abi is the
# Linux build's): rzxml.dll's export and import tables and both import
# libraries; the classes as MSVC and mingw-w64 hosts lay them out; and an
# MSVC-ABI host that calls every slot.
add_test(NAME host.DllExportsOnlyTheNineAndImportsOnlyTheSystem
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_exports.sh $<TARGET_FILE:rzxml> ${CMAKE_OBJDUMP}
          $<TARGET_LINKER_FILE:rzxml> "${RZXML_MSVC_IMPORT_LIBRARY}" ${CMAKE_NM})

# A host built for the MSVC ABI by clang, without a C runtime or Windows
# SDK (msvc/msvc_host.cpp), linked by lld-link against rzxml.lib and a
# KERNEL32 import library made from msvc/kernel32.def, and run under wine:
# every slot of the four classes must answer as the header says. The same
# host built against a copy of rzxml.h whose destructors take two slots, as
# g++ lays them out, must fail: the check sees a vtable one slot off.
find_program(RZXML_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
find_program(RZXML_LLD_LINK NAMES lld-link lld-link-16 lld-link-15 lld-link-14)

# The architecture in the target triples: x64 or 32-bit x86, whose slots
# are thiscall for both ABIs and whose stdcall imports carry @N.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(host_arch i686)
  set(kernel32_def ${CMAKE_CURRENT_SOURCE_DIR}/msvc/kernel32-i386.def)
  set(kernel32_dlltool_options -k)
else()
  set(host_arch x86_64)
  set(kernel32_def ${CMAKE_CURRENT_SOURCE_DIR}/msvc/kernel32.def)
  set(kernel32_dlltool_options "")
endif()

if(RZXML_CLANGXX)
  add_test(NAME host.MsvcAndMingwSeeOneLayout
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_layouts.sh ${RZXML_CLANGXX} ${PROJECT_SOURCE_DIR}/include
            ${CMAKE_CURRENT_SOURCE_DIR}/layout_probe.cpp ${host_arch})
else()
  message(STATUS "Windows layout test skipped: needs clang++")
endif()
if(RZXML_WINE_PREFIX AND RZXML_CLANGXX AND RZXML_LLD_LINK AND RZXML_MSVC_IMPORT_LIBRARY)
  set(msvc_dir ${CMAKE_CURRENT_BINARY_DIR}/msvc)
  file(MAKE_DIRECTORY ${msvc_dir}/two_slots)
  file(READ ${PROJECT_SOURCE_DIR}/include/rzxml.h header)
  string(REGEX REPLACE "virtual ~(RZXML[A-Za-z]+)\\(\\);" "virtual ~\\1(); virtual void SecondDestructorSlot();"
         two_slot_header "${header}")
  file(WRITE ${msvc_dir}/two_slots/rzxml.h "${two_slot_header}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/rzxml.h)

  add_custom_command(OUTPUT ${msvc_dir}/kernel32.lib
    COMMAND ${RZXML_DLLTOOL} -m ${RZXML_DLLTOOL_MACHINE} ${kernel32_dlltool_options} -d ${kernel32_def}
            -l ${msvc_dir}/kernel32.lib
    DEPENDS ${kernel32_def})
  set(msvc_hosts "")
  foreach(variant msvc_host two_slots)
    if(variant STREQUAL "two_slots")
      set(header_dir ${msvc_dir}/two_slots)
    else()
      set(header_dir ${PROJECT_SOURCE_DIR}/include)
    endif()
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/msvc/msvc_host.cpp)
    add_custom_command(OUTPUT ${msvc_dir}/${variant}.exe
      COMMAND ${RZXML_CLANGXX} --target=${host_arch}-pc-windows-msvc -ffreestanding -fno-exceptions -fno-rtti
              -fno-stack-protector -O1 -std=c++17 -Wall -Wextra -Wpedantic -Werror -I${header_dir}
              -c ${source} -o ${msvc_dir}/${variant}.obj
      COMMAND ${RZXML_LLD_LINK} /nologo /entry:HostMain /subsystem:console /nodefaultlib
              ${msvc_dir}/${variant}.obj ${msvc_dir}/kernel32.lib ${RZXML_MSVC_IMPORT_LIBRARY}
              /out:${msvc_dir}/${variant}.exe
      DEPENDS ${source} ${header_dir}/rzxml.h ${msvc_dir}/kernel32.lib ${RZXML_MSVC_IMPORT_LIBRARY}
      COMMENT "Building the MSVC-ABI host ${variant}.exe")
    list(APPEND msvc_hosts ${msvc_dir}/${variant}.exe)
  endforeach()
  add_custom_target(msvc_hosts ALL DEPENDS ${msvc_hosts})

  # rzxml.lib makes the host import rzxml.dll at start: wine finds it
  # through WINEPATH; LoadLibraryW gets the full path.
  set(run_msvc_host ${CMAKE_CROSSCOMPILING_EMULATOR} --path=$<TARGET_FILE_DIR:rzxml>)
  add_test(NAME host.MsvcAbiHostCallsEverySlot
    COMMAND ${run_msvc_host} ${msvc_dir}/msvc_host.exe ${RZXML_EMULATED_PATH_PREFIX}$<TARGET_FILE:rzxml>)
  add_test(NAME host.MsvcAbiHostFailsWhenTheDestructorTakesTwoSlots
    COMMAND ${run_msvc_host} ${msvc_dir}/two_slots.exe ${RZXML_EMULATED_PATH_PREFIX}$<TARGET_FILE:rzxml>)
  set_tests_properties(host.MsvcAbiHostCallsEverySlot PROPERTIES ${RZXML_EMULATED_TEST_PROPERTIES})
  set_tests_properties(host.MsvcAbiHostFailsWhenTheDestructorTakesTwoSlots PROPERTIES
    PASS_REGULAR_EXPRESSION "FAIL " ${RZXML_EMULATED_TEST_PROPERTIES})
else()
  message(STATUS "MSVC-ABI host test skipped: needs wine, clang++, lld-link and llvm-dlltool")
endif()

# Installing and packing: stripped binaries, their .debug files apart, and
# mingw-w64 hosts built against the package as the README says.
if(RZXML_WINE_PREFIX AND RZXML_MSVC_IMPORT_LIBRARY)
  add_test(NAME host.WindowsInstallServesAMingwHost
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_install.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
            ${CMAKE_OBJDUMP} ${CMAKE_OBJCOPY} ${host_arch} ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(host.WindowsInstallServesAMingwHost PROPERTIES TIMEOUT 600 ${RZXML_EMULATED_TEST_PROPERTIES})
endif()
