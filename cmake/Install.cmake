# SPDX-License-Identifier: Zlib
# What `cmake --install` puts into the prefix.
#
# Windows: the release package for hosts of Pellicor.dll:
#   bin/Pellicor.dll, bin/pellicor.exe (the command, from cli/), both
#   stripped, with their DWARF beside them (bin/*.debug),
#   lib/Pellicor.lib (MSVC, clang-cl), lib/libPellicor.dll.a (MinGW),
#   lib/Pellicor.def, lib/cmake/Pellicor/ (CMake package, target
#   Pellicor::pellicor), lib/pkgconfig/pellicor.pc,
#   include/pellicor.h, example/host.c, dotnet/ (C# P/Invoke), delphi/
#   (a unit), python/ (the Python module), README.txt, LICENSE.txt,
#   THIRD-PARTY.txt (notices of the run-time parts linked into the DLL
#   and the command, and of libdvdread in the command), COPYING-GPL-2.0.txt
# Elsewhere (LIBDIR: lib, or lib/<multiarch> on Debian, see InstallDirs.cmake):
#   LIBDIR/libpellicor.so*, include/pellicor.h, the CMake package
#   Pellicor (imported target Pellicor::pellicor), LIBDIR/pkgconfig/pellicor.pc;
#   the command and its pages and completion with it.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/../include/pellicor.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

if(WIN32)
  # The linker's own import library would make hosts import the decorated
  # names (StartRepair@4), which the DLL does not export. dlltool -k makes
  # one whose symbols still carry @N, so that hosts' stdcall references
  # resolve, but whose import entries name the undecorated exports.
  # GNU dlltool's objects carry no SafeSEH mark, so MSVC's link and lld-link
  # refuse them under their default /safeseh; llvm-dlltool's short import
  # objects are what those linkers make themselves, so hosts built with
  # MSVC or clang-cl get Pellicor.lib from it, made with the same -k.
  set(_pellicor_def ${CMAKE_CURRENT_LIST_DIR}/../src/api/Pellicor.def)
  set(_pellicor_implib ${CMAKE_BINARY_DIR}/package/libPellicor.dll.a)
  set(_pellicor_msvc_implib ${CMAKE_BINARY_DIR}/package/Pellicor.lib)
  if(NOT PELLICOR_DLLTOOL)
    find_program(PELLICOR_DLLTOOL NAMES i686-w64-mingw32-dlltool dlltool REQUIRED)
  endif()
  if(NOT PELLICOR_LLVM_DLLTOOL)
    find_program(PELLICOR_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
  endif()
  add_custom_command(OUTPUT ${_pellicor_implib} ${_pellicor_msvc_implib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
    COMMAND ${PELLICOR_DLLTOOL} -d ${_pellicor_def} -D Pellicor.dll -k -l ${_pellicor_implib}
    COMMAND ${PELLICOR_LLVM_DLLTOOL} -m i386 -d ${_pellicor_def} -D Pellicor.dll -k -l ${_pellicor_msvc_implib}
    DEPENDS ${_pellicor_def}
    COMMENT "Import libraries for MinGW (libPellicor.dll.a) and MSVC (Pellicor.lib) hosts"
    VERBATIM)
  add_custom_target(pellicor_implib ALL DEPENDS ${_pellicor_implib} ${_pellicor_msvc_implib})

  install(FILES $<TARGET_FILE:pellicor> DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${_pellicor_implib} ${_pellicor_msvc_implib} ${_pellicor_def} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # The binaries ship stripped, each with its DWARF in a file beside it
  # that its .gnu_debuglink names (gdb finds it there). The command comes
  # from cli/, whose own rule installs it before this one runs.
  set(_pellicor_binaries Pellicor.dll)
  if(TARGET pellicor_cli)
    list(APPEND _pellicor_binaries pellicor.exe)
  endif()
  foreach(_binary IN LISTS _pellicor_binaries)
    install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" -DOBJCOPY=${CMAKE_OBJCOPY}
      \"-DBINARY=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${_binary}\"
      -P \"${CMAKE_CURRENT_LIST_DIR}/SplitDebugInfo.cmake\" COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()

  # What hosts build with: the CMake package and the pkg-config file below
  # (MinGW), the P/Invoke declarations (.NET), a unit (Delphi, Free
  # Pascal), the Python module.
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/PellicorWindowsConfig.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Pellicor RENAME PellicorConfig.cmake)
  set(_pellicor_packaging ${CMAKE_CURRENT_LIST_DIR}/../packaging)
  install(FILES ${_pellicor_packaging}/dotnet/Pellicor.cs ${_pellicor_packaging}/dotnet/RepairExample.cs DESTINATION dotnet)
  install(FILES ${_pellicor_packaging}/delphi/Pellicor.pas ${_pellicor_packaging}/delphi/RepairExample.dpr DESTINATION delphi)
  install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/../python/pellicor DESTINATION python FILES_MATCHING PATTERN "*.py")
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../python/README.md DESTINATION python)
  install(FILES ${_pellicor_packaging}/example/host.c DESTINATION example)
  install(FILES ${_pellicor_packaging}/README.txt ${_pellicor_packaging}/THIRD-PARTY.txt DESTINATION .)
  # pellicor.exe links libdvdread, whose licence goes with it
  # (cmake/DvdreadWindows.cmake).
  if(PELLICOR_DVDREAD_SOURCE)
    install(FILES ${PELLICOR_DVDREAD_SOURCE}/COPYING DESTINATION . RENAME COPYING-GPL-2.0.txt)
  endif()
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../LICENSE DESTINATION . RENAME LICENSE.txt)
  set(_pellicor_link_name Pellicor)

  # `cpack` in the build folder makes the same tree as a ZIP.
  if(CMAKE_SOURCE_DIR STREQUAL PROJECT_SOURCE_DIR)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME pellicor)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_FILE_NAME pellicor-${PROJECT_VERSION}-win32)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    include(CPack)
  endif()
else()
  # Components: the library (lib), what hosts build with (dev); see
  # cmake/Packaging.cmake.
  install(TARGETS pellicor EXPORT PellicorTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lib)
  set(_pellicor_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/Pellicor)
  install(EXPORT PellicorTargets NAMESPACE Pellicor:: DESTINATION ${_pellicor_cmakedir} COMPONENT dev)

  # The library's thread dependency is private to the shared object, so the
  # package needs no find_dependency.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/PellicorConfig.cmake @ONLY
    CONTENT "include(\"\${CMAKE_CURRENT_LIST_DIR}/PellicorTargets.cmake\")\n")
  install(FILES ${CMAKE_BINARY_DIR}/package/PellicorConfig.cmake DESTINATION ${_pellicor_cmakedir} COMPONENT dev)
  set(_pellicor_link_name pellicor)
endif()

# The version file also keeps a 64-bit host from taking the 32-bit DLL.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/PellicorConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/PellicorConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Pellicor COMPONENT dev)

# The .pc file finds the prefix from its own place, so that the package
# can be installed anywhere with `cmake --install --prefix`.
file(RELATIVE_PATH _pellicor_pc_up /x/${CMAKE_INSTALL_LIBDIR}/pkgconfig /x)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/pellicor.pc @ONLY CONTENT
"prefix=\${pcfiledir}/@_pellicor_pc_up@
libdir=\${prefix}/@CMAKE_INSTALL_LIBDIR@
includedir=\${prefix}/@CMAKE_INSTALL_INCLUDEDIR@

Name: pellicor
Description: Repair of damaged DVD-Video title files (VOB)
Version: @PROJECT_VERSION@
Libs: -L\${libdir} -l@_pellicor_link_name@
Cflags: -I\${includedir}
")
install(FILES ${CMAKE_BINARY_DIR}/package/pellicor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
