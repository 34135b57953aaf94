# Rewrites a MinGW import library so that __stdcall exports link by their decorated names.
#
# The DLL exports every __stdcall function under its plain name (--kill-at), which is what
# other languages and GetProcAddress expect; but the import library that ld writes then lists
# the plain names too, which a MinGW caller (referring to _Name@N) cannot link against. This
# script makes the import library anew with dlltool from the DLL's own export table, giving
# each export that the .def file lists with an @N suffix its decorated name; -k keeps the name
# imported from the DLL plain. Other exports (C++ members) are carried over as they are.
#
# Variables: OBJDUMP, DLLTOOL, DLL (the DLL's path), DEF (the .def listing decorated names),
# IMPLIB (the import library to write).
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cannot read the exports of ${DLL}")
endif()
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(.*)" _table "${_dump}")
set(_table "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" _rows "${_table}")

file(STRINGS ${DEF} _def_lines REGEX "^[ \t]+[A-Za-z_][A-Za-z0-9_]*@[0-9]+")
set(_decorated "")
foreach(line ${_def_lines})
  string(STRIP "${line}" line)
  list(APPEND _decorated "${line}")
endforeach()

get_filename_component(_dll_name ${DLL} NAME)
set(_out "LIBRARY ${_dll_name}\nEXPORTS\n")
foreach(row ${_rows})
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${row}")
  string(STRIP "${name}" name)
  set(entry "${name}")
  foreach(d ${_decorated})
    string(REGEX REPLACE "@[0-9]+$" "" plain "${d}")
    if(plain STREQUAL name)
      set(entry "${d}")
    endif()
  endforeach()
  string(APPEND _out "  ${entry}\n")
endforeach()
file(WRITE ${IMPLIB}.def "${_out}")
execute_process(COMMAND ${DLLTOOL} -k -d ${IMPLIB}.def -D ${_dll_name} -l ${IMPLIB}
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "dlltool failed for ${DLL}")
endif()
