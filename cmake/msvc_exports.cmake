# Writes the export list of a library built the maker's way: the lines of HEAD (LIBRARY, its
# own exports and forwarders), then every decorated name of NAMES (the names Norlen imports,
# vendor_names.txt) that belongs to the library, those that match the regex CLASSES.
#   cmake -DHEAD=file -DNAMES=file -DCLASSES=regex -DOUT=file -P msvc_exports.cmake
cmake_policy(VERSION 3.25)
file(READ ${HEAD} text)
file(STRINGS ${NAMES} names)
list(FILTER names INCLUDE REGEX "${CLASSES}")
list(REMOVE_DUPLICATES names)
if(NOT names)
  message(FATAL_ERROR "${NAMES} holds no name that matches ${CLASSES}")
endif()
foreach(name ${names})
  string(APPEND text "  ${name}\n")
endforeach()
file(WRITE ${OUT} "${text}")
