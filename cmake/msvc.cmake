# The maker's tool chain, for what is built the maker's way (the doubles of the messaging and
# logging libraries in standins/*/msvc, and the MSVC-compiled test client): clang for the MSVC
# target, linked by lld-link with its defaults (/SAFESEH among them), with no Windows SDK and no
# MSVC run time. The few Win32 and C run-time declarations (tests/bundle/msvc_sdk/windows.h,
# standins/msvc/include) and the import libraries made from tests/bundle's .def files stand in
# for them; the programs bring their own entry points. Windows builds only.
find_program(NORLEN_CLANG NAMES clang clang-14 REQUIRED)
find_program(NORLEN_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)

set(NORLEN_MSVC_LIB_DIR ${CMAKE_BINARY_DIR}/msvc/lib)
set(NORLEN_MSVC_INCLUDES ${CMAKE_SOURCE_DIR}/standins/msvc/include
                         ${CMAKE_SOURCE_DIR}/tests/bundle/msvc_sdk)
# Exceptions as the maker's compiler throws and catches them; no sized delete, which
# msvcrt.dll lacks; no stack probes, which come from the static run time.
set(NORLEN_MSVC_FLAGS --target=i686-pc-windows-msvc -std=c++17 -O2 -fexceptions
    -fcxx-exceptions -fno-sized-deallocation -mno-stack-arg-probe -ffreestanding -fno-autolink
    -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor)
# What every library built this way links in place of the MSVC run time's static part; the
# MFC-rule string (NORLEN_MSVC_CSTRING_SOURCE) only where CStrings cross.
set(NORLEN_MSVC_RUNTIME_SOURCES ${CMAKE_SOURCE_DIR}/standins/msvc/runtime/dll_entry.cpp
                                ${CMAKE_SOURCE_DIR}/standins/msvc/runtime/std_terminate.cpp
                                ${CMAKE_SOURCE_DIR}/standins/msvc/runtime/type_info.cpp)
set(NORLEN_MSVC_CSTRING_SOURCE ${CMAKE_SOURCE_DIR}/standins/msvc/runtime/cstring.cpp)

set(NORLEN_MSVC_SYSTEM_LIBS "")
foreach(system kernel32 user32 msvcrt)
  set(_lib ${NORLEN_MSVC_LIB_DIR}/${system}.lib)
  set(_def ${CMAKE_SOURCE_DIR}/tests/bundle/${system}.def)
  add_custom_command(OUTPUT ${_lib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NORLEN_MSVC_LIB_DIR}
    COMMAND ${NORLEN_LLVM_DLLTOOL} -m i386 -k -d ${_def} -l ${_lib}
    DEPENDS ${_def} VERBATIM)
  list(APPEND NORLEN_MSVC_SYSTEM_LIBS ${_lib})
endforeach()
add_custom_target(msvc_system_libs DEPENDS ${NORLEN_MSVC_SYSTEM_LIBS})

# Compiles SOURCES for the MSVC target into objects of the current binary folder's
# <target>.msvc/ and sets <out> to their paths. INCLUDES come before the tool chain's own
# folders, so a folder of INCLUDES can replace a header of them; DEFINES are -D settings.
function(norlen_msvc_objects target out)
  cmake_parse_arguments(O "" "" "SOURCES;INCLUDES;DEFINES" ${ARGN})
  set(_flags ${NORLEN_MSVC_FLAGS})
  foreach(dir ${O_INCLUDES} ${NORLEN_MSVC_INCLUDES})
    list(APPEND _flags -I${dir})
  endforeach()
  foreach(define ${O_DEFINES})
    list(APPEND _flags -D${define})
  endforeach()
  set(_objects "")
  foreach(source ${O_SOURCES})
    get_filename_component(_source ${source} ABSOLUTE)
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_source})
    string(MAKE_C_IDENTIFIER "${_rel}" _stem)
    set(_object ${CMAKE_CURRENT_BINARY_DIR}/${target}.msvc/${_stem}.obj)
    add_custom_command(OUTPUT ${_object}
      COMMAND ${NORLEN_CLANG} ${_flags} -MD -MF ${_object}.d -c ${_source} -o ${_object}
      DEPENDS ${_source} DEPFILE ${_object}.d
      COMMENT "Building MSVC-target object ${_rel}" VERBATIM)
    list(APPEND _objects ${_object})
  endforeach()
  set(${out} ${_objects} PARENT_SCOPE)
endfunction()

# Links OBJECTS and LIBS (import libraries; a target name stands for its import library) into
# OUTPUT with lld-link: a DLL with DEF's exports and the forwarders FORWARDS ("name=Dll.name"),
# or a console program; either enters at ENTRY. The target <target> builds it. A DLL's import
# library is OUTPUT with .lib; with VERSION, the DLL carries the project's version resource
# with that description. (Forwarders go on the command line: in a .def, this lld-link puts the
# underscore of a C name before the forwarder's DLL name.)
function(norlen_msvc_link target)
  cmake_parse_arguments(L "DLL" "OUTPUT;DEF;ENTRY;VERSION" "OBJECTS;LIBS;FORWARDS" ${ARGN})
  set(_args /nologo /nodefaultlib /entry:${L_ENTRY} /out:${L_OUTPUT})
  set(_outputs ${L_OUTPUT})
  set(_depends ${L_OBJECTS})
  if(L_DLL)
    string(REGEX REPLACE "\\.dll$" ".lib" _implib "${L_OUTPUT}")
    list(APPEND _args /dll /implib:${_implib})
    list(APPEND _outputs ${_implib})
  else()
    list(APPEND _args /subsystem:console)
  endif()
  if(L_DEF)
    list(APPEND _args /def:${L_DEF})
    list(APPEND _depends ${L_DEF})
  endif()
  foreach(forward ${L_FORWARDS})
    list(APPEND _args /export:${forward})
  endforeach()
  if(L_VERSION)
    get_filename_component(NORLEN_RC_NAME ${L_OUTPUT} NAME_WE)
    set(NORLEN_RC_DESCRIPTION "${L_VERSION}")
    set(_rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    set(_res ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.res)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${_rc} @ONLY)
    add_custom_command(OUTPUT ${_res} COMMAND ${CMAKE_RC_COMPILER} -O res -i ${_rc} -o ${_res}
                       DEPENDS ${_rc} VERBATIM)
    list(APPEND _args ${_res})
    list(APPEND _depends ${_res})
  endif()
  set(_libs "")
  foreach(lib ${L_LIBS})
    if(TARGET ${lib})
      list(APPEND _libs $<TARGET_LINKER_FILE:${lib}>)
      list(APPEND _depends ${lib})
    else()
      list(APPEND _libs ${lib})
      list(APPEND _depends ${lib})
    endif()
  endforeach()
  get_filename_component(_dir ${L_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${NORLEN_LLD_LINK} ${_args} ${L_OBJECTS} ${_libs} ${NORLEN_MSVC_SYSTEM_LIBS}
    DEPENDS ${_depends} msvc_system_libs
    COMMENT "Linking MSVC-target ${L_OUTPUT}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${_outputs})
endfunction()

# Makes <out>, the export list of a library built the maker's way: HEAD's lines, then the
# decorated names of its classes (those matching CLASSES) among the names that Norlen imports,
# as the build pairs them from the declarations (vendor_imports); so no decorated name is
# written by hand, and the library exports every name that Norlen imports from it.
function(norlen_msvc_vendor_def out head classes)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DHEAD=${head} -DNAMES=${NORLEN_VENDOR_DIR}/vendor_names.txt
            -DCLASSES=${classes} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/msvc_exports.cmake
    DEPENDS ${head} vendor_imports ${CMAKE_SOURCE_DIR}/cmake/msvc_exports.cmake VERBATIM)
endfunction()

# Installs FILE, a library built the maker's way (made by the target msvc_target), into the
# bundle's msvc/ folder with the GCC DLL of its core (core_target), stripped (its debug
# information stays in the build tree), and has norlen_dist build both.
function(norlen_msvc_dist msvc_target file core_target)
  add_dependencies(norlen_dist ${msvc_target} ${core_target})
  install(PROGRAMS ${file} $<TARGET_FILE:${core_target}> DESTINATION msvc)
  install(CODE "
    set(_core \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/msvc/$<TARGET_FILE_NAME:${core_target}>\")
    execute_process(COMMAND \"${NORLEN_STRIP}\" --strip-all \"\${_core}\" RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR \"stripping \${_core} failed\")
    endif()")
endfunction()
