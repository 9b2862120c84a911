# SPDX-License-Identifier: Zlib
# The CMake package of the Windows release, installed as
# lib/cmake/Pellicor/PellicorConfig.cmake:
#   find_package(Pellicor 1.0 CONFIG REQUIRED)
#   target_link_libraries(host PRIVATE Pellicor::pellicor)
# links Pellicor.dll through the import library of the tool chain at hand:
# Pellicor.lib for MSVC and clang-cl, libPellicor.dll.a for MinGW. The
# package finds its folder from its own place, wherever it was unpacked.
get_filename_component(_pellicor_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET Pellicor::pellicor)
  if(MSVC)
    set(_pellicor_implib "${_pellicor_prefix}/lib/Pellicor.lib")
  else()
    set(_pellicor_implib "${_pellicor_prefix}/lib/libPellicor.dll.a")
  endif()
  add_library(Pellicor::pellicor SHARED IMPORTED)
  set_target_properties(Pellicor::pellicor PROPERTIES
    IMPORTED_LOCATION "${_pellicor_prefix}/bin/Pellicor.dll"
    IMPORTED_IMPLIB "${_pellicor_implib}"
    INTERFACE_INCLUDE_DIRECTORIES "${_pellicor_prefix}/include")
  unset(_pellicor_implib)
endif()
unset(_pellicor_prefix)
