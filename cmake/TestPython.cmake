# SPDX-License-Identifier: Zlib
# pellicor_python_with(VAR MODULE...): sets VAR (cached) to a Python 3
# interpreter that imports every MODULE. Debian's own interpreter, where
# scripts/install-deps.sh puts the modules, is tried before the first one
# on PATH (which may be a private install without them). Left unset when
# none does, with a warning: the tests that need it then fail loudly.
function(pellicor_python_with var)
  if(${var})
    return()
  endif()
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(_imports "")
  foreach(_module IN LISTS ARGN)
    string(APPEND _imports "import ${_module};")
  endforeach()
  foreach(_python IN ITEMS /usr/bin/python3 ${Python3_EXECUTABLE})
    if(EXISTS ${_python})
      execute_process(COMMAND ${_python} -c "${_imports}" RESULT_VARIABLE _missing OUTPUT_QUIET ERROR_QUIET)
      if(_missing EQUAL 0)
        set(${var} ${_python} CACHE FILEPATH "Python interpreter with ${ARGN}")
        return()
      endif()
    endif()
  endforeach()
  message(WARNING "no Python interpreter imports ${ARGN} (scripts/install-deps.sh installs them)")
  set(${var} ${Python3_EXECUTABLE} PARENT_SCOPE)
endfunction()
