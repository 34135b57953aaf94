# Install step: moves the debug information of PREFIX/DIR/FILE_NAME to
# PREFIX/DEBUG_DIR/FILE_NAME.debug, strips the installed file and gives it a GNU debug link (the
# debug file's name and checksum), by which gdb finds the debug file.
# Variables: OBJCOPY, STRIP, PREFIX, DIR (bin, lib or bin/x86), FILE_NAME, and DEBUG_DIR (debug
# unless given: debug/x86 keeps the 32-bit half's files apart from the 64-bit ones of the same
# name).
if(NOT DEBUG_DIR)
  set(DEBUG_DIR debug)
endif()
set(_bin "${PREFIX}/${DIR}/${FILE_NAME}")
set(_debug "${PREFIX}/${DEBUG_DIR}/${FILE_NAME}.debug")
file(MAKE_DIRECTORY "${PREFIX}/${DEBUG_DIR}")
foreach(step "${OBJCOPY};--only-keep-debug;${_bin};${_debug}"
             "${STRIP};--strip-all;${_bin}"
             "${OBJCOPY};--add-gnu-debuglink=${_debug};${_bin}")
  execute_process(COMMAND ${step} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "splitting the debug information of ${_bin} failed: ${step}")
  endif()
endforeach()
message(STATUS "Stripped: ${_bin}, debug information in ${_debug}")
