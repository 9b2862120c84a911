# What ships with the native build besides the library and its
# development files (cmake/Install.cmake): the command's manual pages and
# its bash completion.
# The Windows build makes its ZIP in Install.cmake instead.
if(WIN32)
  return()
endif()
include(GNUInstallDirs)

if(TARGET pellicor_cli)
  add_subdirectory(packaging/man)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/pellicor
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT cli)
endif()
