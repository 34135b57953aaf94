# Pairs the names that the two compilations of src/platform/vendor/vendor_calls.cpp refer to and
# writes, per library, the import list for MinGW code and the alias list for our stand-ins.
#   cmake -DOBJDUMP=llvm-objdump -DGCC_OBJ=... -DMSVC_OBJ=... -DOUT_DIR=... -P vendor_pairs.cmake
# Writes in OUT_DIR, for <lib> in plexom (Plexom.dll) and vurer (VURer.dll):
#   <lib>_imports.def   LIBRARY <dll>, then "<our name> == <decorated name>" (GNU dlltool)
#   <lib>_aliases.def   "<decorated name> = <our name>" lines, to append to an export list
#   vendor_names.txt    every decorated name, one a line, in call order
cmake_policy(VERSION 3.25)

# Sets names to the imported symbols that OBJ refers to, in the order of the references, without
# the import prefix (__imp_) and, for our compiler's names, without the C prefix (_).
function(imported_names obj strip_underscore)
  execute_process(COMMAND ${OBJDUMP} -r ${obj} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "${OBJDUMP} -r ${obj} failed")
  endif()
  string(REGEX MATCHALL "__imp_[^\n ]+" refs "${listing}")
  set(result "")
  foreach(ref ${refs})
    # string(REGEX REPLACE) would apply "^_" again at each new start: cut by length instead.
    set(prefix_length 6)  # __imp_
    if(strip_underscore)
      set(prefix_length 7)
    endif()
    string(SUBSTRING "${ref}" ${prefix_length} -1 name)
    list(APPEND result "${name}")
  endforeach()
  set(names "${result}" PARENT_SCOPE)
endfunction()

imported_names(${GCC_OBJ} TRUE)
set(ours "${names}")
imported_names(${MSVC_OBJ} FALSE)
set(decorated "${names}")
list(LENGTH ours n_ours)
list(LENGTH decorated n_decorated)
if(NOT n_ours EQUAL n_decorated OR n_ours EQUAL 0)
  message(FATAL_ERROR "vendor calls: ${n_ours} names from our compiler, ${n_decorated} decorated")
endif()

set(plexom_imports "LIBRARY Plexom.dll\nEXPORTS\n")
set(vurer_imports "LIBRARY VURer.dll\nEXPORTS\n")
set(plexom_aliases "")
set(vurer_aliases "")
math(EXPR last "${n_ours} - 1")
foreach(i RANGE ${last})
  list(GET ours ${i} our)
  list(GET decorated ${i} theirs)
  # The logger's class is the only one of VURer.dll; every other class is the messaging library's.
  if(theirs MATCHES "CRKLog@@")
    set(lib vurer)
  else()
    set(lib plexom)
  endif()
  string(APPEND ${lib}_imports "  ${our} == ${theirs}\n")
  string(APPEND ${lib}_aliases "  ${theirs} = ${our}\n")
endforeach()

string(REPLACE ";" "\n" names_text "${decorated}")
foreach(lib plexom vurer)
  file(WRITE ${OUT_DIR}/${lib}_imports.def "${${lib}_imports}")
  file(WRITE ${OUT_DIR}/${lib}_aliases.def "${${lib}_aliases}")
endforeach()
file(WRITE ${OUT_DIR}/vendor_names.txt "${names_text}\n")
