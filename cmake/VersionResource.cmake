# SPDX-License-Identifier: Zlib
# pellicor_version_resource(TARGET FILE_NAME FILE_TYPE DESCRIPTION): gives a
# Windows binary its VERSIONINFO resource, from the version CMake read out
# of pellicor.h. FILE_TYPE is VFT_DLL or VFT_APP.
enable_language(RC)

function(pellicor_version_resource target file_name file_type description)
  set(_rc_file_name ${file_name})
  set(_rc_file_type ${file_type})
  set(_rc_description ${description})
  get_filename_component(_rc_internal_name ${file_name} NAME_WE)
  set(_rc ${CMAKE_BINARY_DIR}/version/${file_name}.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionInfo.rc.in ${_rc} @ONLY)
  target_sources(${target} PRIVATE ${_rc})
endfunction()
