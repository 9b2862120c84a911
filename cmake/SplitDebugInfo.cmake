# SPDX-License-Identifier: Zlib
# Moves the debug information of an installed Windows binary into a file
# beside it: BINARY.debug keeps the DWARF and the symbols, BINARY is
# stripped and names that file, with its CRC, in its .gnu_debuglink.
#   cmake -DOBJCOPY=<objcopy> -DBINARY=<file> -P SplitDebugInfo.cmake
get_filename_component(_dir ${BINARY} DIRECTORY)
get_filename_component(_name ${BINARY} NAME)
execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${_name} ${_name}.debug
  WORKING_DIRECTORY ${_dir} COMMAND_ERROR_IS_FATAL ANY)
# Run from the folder, so that the link holds the bare file name.
execute_process(COMMAND ${OBJCOPY} --strip-all --add-gnu-debuglink=${_name}.debug ${_name}
  WORKING_DIRECTORY ${_dir} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Stripped: ${BINARY} (debug information in ${_name}.debug)")
