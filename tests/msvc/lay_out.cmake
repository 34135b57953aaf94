# Makes DIR afresh with a link to (or, where links cannot be made, a copy of) every file that
# the file FILES names, one a line: Windows finds a program's DLLs beside it first.
#   cmake -DDIR=dir -DFILES=list -P lay_out.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(STRINGS ${FILES} files)
foreach(file ${files})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is not built")
  endif()
  get_filename_component(name ${file} NAME)
  file(CREATE_LINK ${file} ${DIR}/${name} COPY_ON_ERROR)
endforeach()
