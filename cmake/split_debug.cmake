# Install step: moves the debug information of PREFIX/DIR/FILE_NAME to
# PREFIX/debug/FILE_NAME.debug, strips the installed file and gives it a GNU debug link (the
# debug file's name and checksum), by which gdb finds the debug file.
# Variables: OBJCOPY, STRIP, PREFIX, DIR (bin or lib), FILE_NAME.
set(_bin "${PREFIX}/${DIR}/${FILE_NAME}")
set(_debug "${PREFIX}/debug/${FILE_NAME}.debug")
file(MAKE_DIRECTORY "${PREFIX}/debug")
foreach(step "${OBJCOPY};--only-keep-debug;${_bin};${_debug}"
             "${STRIP};--strip-all;${_bin}"
             "${OBJCOPY};--add-gnu-debuglink=${_debug};${_bin}")
  execute_process(COMMAND ${step} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "splitting the debug information of ${_bin} failed: ${step}")
  endif()
endforeach()
message(STATUS "Stripped: ${_bin}, debug information in ${_debug}")
