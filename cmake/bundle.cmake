# What dist/<platform> holds and how its files are made: import libraries from the export
# lists, version resources, split debug information.

# Every file of the bundle is built by the target norlen_dist, so that `cmake --install` never
# meets a target that was not built (./run builds norlen_dist before installing).
add_custom_target(norlen_dist)

if(WIN32)
  find_program(NORLEN_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED
               DOC "makes the import libraries (Debian: llvm)")
  # The 64-bit tools read the 32-bit files as well (the 64-bit bundle holds both).
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_binutils x86_64-w64-mingw32)
  else()
    set(_binutils i686-w64-mingw32)
  endif()
  find_program(NORLEN_OBJCOPY NAMES ${_binutils}-objcopy REQUIRED)
  find_program(NORLEN_STRIP NAMES ${_binutils}-strip REQUIRED)
else()
  find_program(NORLEN_OBJCOPY NAMES objcopy REQUIRED)
  find_program(NORLEN_STRIP NAMES strip REQUIRED)
endif()

# Installs a target into the bundle (programs and DLLs in bin, libraries in lib) and has
# norlen_dist build it. With PACKAGE (Linux) the target is part of the CMake package Norlen.
# On both systems the installed file is stripped and its debug information goes to
# debug/<file>.debug, which the stripped file names in a GNU debug link: the release archives
# ship the stripped files, and the debug files in an archive of their own.
function(norlen_dist target)
  cmake_parse_arguments(D "PACKAGE" "" "" ${ARGN})
  add_dependencies(norlen_dist ${target})
  set(_export "")
  if(D_PACKAGE AND NOT WIN32)
    set(_export EXPORT NorlenTargets)
  endif()
  install(TARGETS ${target} ${_export}
          RUNTIME DESTINATION bin LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
  if(NOT WIN32)
    # Installed, a library finds its neighbours and a program the libraries, without
    # LD_LIBRARY_PATH.
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "EXECUTABLE")
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
    else()
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    endif()
  endif()
  # A Linux library goes to lib, everything else (and every DLL) to bin.
  get_target_property(_type ${target} TYPE)
  set(_dir bin)
  if(NOT WIN32 AND NOT _type STREQUAL "EXECUTABLE")
    set(_dir lib)
  endif()
  norlen_split_installed(${_dir} "$<TARGET_FILE_NAME:${target}>" debug)
endfunction()

# Install step for a file installed in dir: stripped, its debug information in
# debug_dir/<file>.debug, which the stripped file names in a GNU debug link.
function(norlen_split_installed dir file_name debug_dir)
  install(CODE "
    set(OBJCOPY \"${NORLEN_OBJCOPY}\")
    set(STRIP \"${NORLEN_STRIP}\")
    set(PREFIX \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(DIR ${dir})
    set(DEBUG_DIR ${debug_dir})
    set(FILE_NAME \"${file_name}\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/split_debug.cmake\")")
endfunction()

# Windows: makes the target's import library from its export list with llvm-dlltool, after the
# link, in place of the one the linker wrote. The list gives __stdcall functions with their
# decorated names (QZMInit@16), which a MinGW or MSVC-style caller links by; -k makes the DLL's
# plain name (QZMInit) the name imported. The result is a short-format import library, which
# MinGW's ld and MSVC-style linkers (lld-link, with /SAFESEH) both take, and which lists exactly
# the names of the list. The list is also what the linker exports.
function(norlen_import_library target def)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(_name ${target} OUTPUT_NAME)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${NORLEN_LLVM_DLLTOOL} -m i386 -k -d ${def} -D ${_name}.dll
            -l $<TARGET_LINKER_FILE:${target}>
    VERBATIM)
  target_sources(${target} PRIVATE ${def})
  target_link_options(${target} PRIVATE -Wl,--kill-at)
endfunction()

# Windows: a version resource with the project's version, for a DLL named by OUTPUT_NAME.
function(norlen_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(NORLEN_RC_NAME ${target} OUTPUT_NAME)
  set(NORLEN_RC_DESCRIPTION "${description}")
  set(_rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${_rc} @ONLY)
  target_sources(${target} PRIVATE ${_rc})
endfunction()

# Windows: makes TARGET, a stand-in of the vendor library LIB (plexom or vurer), export the
# library's classes under the maker's decorated names (the alias list that
# src/platform/CMakeLists.txt generates), after the stand-in's own control functions listed in
# CONTROLS, if given; with IMPORT_LIBRARY, the import library is made from the whole list. Whoever
# links TARGET also gets the import library through which our code calls those classes.
function(norlen_vendor_exports target lib)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 arg "IMPORT_LIBRARY" "CONTROLS" "")
  set(_def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  if(NOT arg_CONTROLS)
    set(arg_CONTROLS ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports_header.def)
    file(WRITE ${arg_CONTROLS} "EXPORTS\n")
  endif()
  add_custom_command(OUTPUT ${_def}
    COMMAND ${CMAKE_COMMAND} -E cat ${arg_CONTROLS} ${NORLEN_VENDOR_DIR}/${lib}_aliases.def > ${_def}
    DEPENDS ${arg_CONTROLS} ${NORLEN_VENDOR_DIR}/${lib}_aliases.def vendor_imports)
  if(arg_IMPORT_LIBRARY)
    norlen_import_library(${target} ${_def})
  else()
    target_sources(${target} PRIVATE ${_def})
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
  add_dependencies(${target} vendor_imports)
  target_link_libraries(${target} INTERFACE ${NORLEN_VENDOR_DIR}/lib${lib}_imports.a)
endfunction()
