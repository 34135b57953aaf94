# Runs the Windows build of norlen_layouts under Wine and checks its table with pytest
# (test_win32_table.py): the layouts that the bindings declare, and the 32-bit widths they
# assume, must be what the Windows compiler sees through norlen.h.
execute_process(COMMAND ${EMULATOR} ${LAYOUTS} OUTPUT_FILE ${TABLE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "norlen_layouts ended with ${rc}")
endif()
set(ENV{NORLEN_LAYOUTS} ${TABLE})
set(ENV{PYTHONPATH} ${SOURCE}/bindings/python)
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
execute_process(COMMAND ${PYTHON} -m pytest -q -p no:cacheprovider
                        ${SOURCE}/bindings/layouts/test_win32_table.py RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the Windows layout table does not match the bindings")
endif()
