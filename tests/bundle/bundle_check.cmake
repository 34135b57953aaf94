# One check of the installed bundle BUNDLE (dist/PLATFORM's layout), chosen by CHECK:
#   readme_list        the README's list of dist/PLATFORM files is exactly the bundle's files
#   readme_client      the README's sample client, built and run by the README's own commands
#   import_symbols     (win32) each import library holds exactly its export list's names, each DLL
#                      exports exactly those names undecorated, and no member names a path
#   vendor_names       (win32) Norlen.dll imports the vendor classes under the maker's compiler's
#                      names, exactly those, and the stand-ins export them
#   lld_link_client    (win32) import_client.c by clang for the MSVC target, linked by lld-link
#                      with its defaults against Norlen.lib, runs under Wine, beside our
#                      stand-ins and again beside those of msvc/ (built the maker's way)
#   mingw_client       (win32) the same client linked by MinGW against libNorlen.dll.a, runs
#   debug_link         programs and libraries are stripped, and gdb finds their debug files
#   version_resources  (win32) every DLL (bin/ and msvc/) carries a version resource with VERSION
#   cmake_client       (linux) import_client.c built with find_package(Norlen), runs
#   pkgconfig_client   (linux) import_client.c built with pkg-config's norlen, runs
#   linux_libraries    (linux) versioned sonames, and the monitor runs without LD_LIBRARY_PATH
# Every program runs with a time limit; WORK_DIR is made afresh.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(CLIENT_SOURCE ${SOURCE_DIR}/tests/bundle/import_client.c)

# Runs a command in WORK_DIR; fails the check unless it exits 0. Sets out (stdout and stderr).
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
  if(NOT rc STREQUAL "0")
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "'${command}' failed (${rc}):\n${output}")
  endif()
  set(out "${output}" PARENT_SCOPE)
endfunction()

# Copies the bundle's DLLs beside the programs in WORK_DIR, where Windows looks first.
function(dlls_beside_programs)
  file(GLOB dlls ${BUNDLE}/bin/*.dll)
  file(COPY ${dlls} DESTINATION ${WORK_DIR})
endfunction()

# Sets names to the export list DEF's names (as written: QZMInit@16).
function(def_names def)
  file(STRINGS ${def} lines REGEX "^[ \t]+[A-Za-z_?]")
  set(result "")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    string(REGEX REPLACE " = .*$" "" line "${line}")  # an alias: the exported name
    list(APPEND result "${line}")
  endforeach()
  list(SORT result)
  set(names "${result}" PARENT_SCOPE)
endfunction()

# Fails the check unless the lists expected and actual hold the same items (in any order).
function(expect_same what expected actual)
  list(SORT expected)
  list(SORT actual)
  if(NOT "${expected}" STREQUAL "${actual}")
    set(missing ${expected})
    set(extra ${actual})
    if(actual)
      list(REMOVE_ITEM missing ${actual})
    endif()
    if(expected)
      list(REMOVE_ITEM extra ${expected})
    endif()
    message(FATAL_ERROR "${what}:\n  missing: ${missing}\n  not expected: ${extra}")
  endif()
endfunction()

if(CHECK STREQUAL "readme_list")
  # The lines of the README's text blocks that begin with dist/PLATFORM/.
  file(READ ${SOURCE_DIR}/README.md readme)
  string(REGEX MATCHALL "```text\n[^`]*```" blocks "${readme}")
  string(REGEX MATCHALL "\ndist/${PLATFORM}/[^ \n]+" paths "${blocks}")
  set(listed "")
  foreach(path ${paths})
    string(REGEX REPLACE "^\ndist/${PLATFORM}/" "" path "${path}")
    list(APPEND listed "${path}")
  endforeach()
  list(SORT listed)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${BUNDLE} ${BUNDLE}/*)
  list(SORT files)
  expect_same("the README's list of dist/${PLATFORM} against the bundle" "${files}" "${listed}")

elseif(CHECK STREQUAL "readme_client")
  # The sample is the README's first C block; the commands are the shell block that follows the
  # line "<!-- client PLATFORM -->". They run as written, in a folder where dist/PLATFORM is
  # the bundle; under Wine, "wine" is the tests' own launcher.
  file(READ ${SOURCE_DIR}/README.md readme)
  if(NOT readme MATCHES "```c\n([^`]*)```")
    message(FATAL_ERROR "the README has no C sample")
  endif()
  file(WRITE ${WORK_DIR}/client.c "${CMAKE_MATCH_1}")
  if(NOT readme MATCHES "<!-- client ${PLATFORM} -->\n```sh\n([^`]*)```")
    message(FATAL_ERROR "the README has no commands for the client on ${PLATFORM}")
  endif()
  set(commands "${CMAKE_MATCH_1}")
  file(MAKE_DIRECTORY ${WORK_DIR}/dist)
  file(CREATE_LINK ${BUNDLE} ${WORK_DIR}/dist/${PLATFORM} SYMBOLIC)
  set(path "$ENV{PATH}")
  if(EMULATOR)
    file(MAKE_DIRECTORY ${WORK_DIR}/launcher)
    file(WRITE ${WORK_DIR}/launcher/wine "#!/bin/sh\nPATH='${path}' exec '${EMULATOR}' \"$@\"\n")
    file(CHMOD ${WORK_DIR}/launcher/wine PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(path "${WORK_DIR}/launcher:${path}")
  endif()
  run(${CMAKE_COMMAND} -E env "PATH=${path}" --unset=LD_LIBRARY_PATH
      bash -euo pipefail -c "${commands}")
  if(NOT out MATCHES "DEMO/ALPHA = [0-9]+" OR NOT out MATCHES "answer: 5 records")
    message(FATAL_ERROR "the README's client printed no record or no answer:\n${out}")
  endif()
  file(GLOB logs ${WORK_DIR}/Log/*)
  if(NOT logs)
    message(FATAL_ERROR "the README's client left no log in the folder Log beside it")
  endif()

elseif(CHECK STREQUAL "vendor_names")
  # The maker's libraries are built with its compiler: Norlen.dll must import their classes
  # under that compiler's names, exactly those, and every stand-in must export them. The names
  # are what clang emits for the declarations in the maker's ABI, compiled here afresh.
  run(${CLANG} --target=i686-pc-windows-msvc -std=c++17 -O0 -ffreestanding -fno-exceptions
      -I${SOURCE_DIR}/src -I${SOURCE_DIR}/src/platform/plexom -I${SOURCE_DIR}/src/platform/vurer
      -c ${SOURCE_DIR}/src/platform/vendor/vendor_calls.cpp -o calls.obj)
  run(${LLVM_OBJDUMP} -r calls.obj)
  string(REGEX MATCHALL "__imp_[^\n ]+" refs "${out}")
  string(REPLACE "__imp_" "" decorated "${refs}")
  set(expected_VURer ${decorated})
  list(FILTER expected_VURer INCLUDE REGEX "CRKLog@@")
  set(expected_Plexom ${decorated})
  list(FILTER expected_Plexom EXCLUDE REGEX "CRKLog@@")

  # Sets imported to what MODULE imports from the DLL named DLL.
  function(imports_of module dll)
    run(${OBJDUMP} -p ${module})
    string(REGEX MATCH "DLL Name: ${dll}\n[^\n]*\n(([ \t]+[0-9a-f]+[ \t]+[0-9]+ +[^\n]+\n)*)"
           block "${out}")
    string(REGEX MATCHALL "[0-9]+  [^\n]+" rows "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "[0-9]+  " "" names "${rows}")
    set(imported "${names}" PARENT_SCOPE)
  endfunction()

  run(${OBJDUMP} -p ${BUNDLE}/bin/Norlen.dll)
  if(out MATCHES "[0-9]+  (_Z[^\n]+)")
    message(FATAL_ERROR "Norlen.dll imports a name of our compiler's: ${CMAKE_MATCH_1}")
  endif()
  foreach(dll Plexom VURer)
    imports_of(${BUNDLE}/bin/Norlen.dll ${dll}.dll)
    expect_same("Norlen.dll's imports from ${dll}.dll" "${expected_${dll}}" "${imported}")
    # Our stand-ins, and the doubles built with the maker's compiler where the bundle has them.
    file(GLOB standins ${BUNDLE}/bin/${dll}.dll ${BUNDLE}/msvc/${dll}.dll)
    foreach(standin ${standins})
      run(${OBJDUMP} -p ${standin})
      string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[ *[0-9]+\\] [^\n]+\n)*)"
             table "${out}")
      string(REGEX MATCHALL "\\] [^\n]+" rows "${CMAKE_MATCH_1}")
      string(REPLACE "] " "" exported "${rows}")
      foreach(name ${expected_${dll}})
        if(NOT name IN_LIST exported)
          message(FATAL_ERROR "${standin} does not export ${name}")
        endif()
      endforeach()
    endforeach()
    list(LENGTH imported count)
    message(STATUS "Norlen.dll imports ${count} names from ${dll}.dll, as the maker names them")
  endforeach()

elseif(CHECK STREQUAL "import_symbols")
  # The stand-ins' lists are made by the build: their control functions, then the classes'
  # members under the maker's decorated names.
  foreach(pair "libNorlen.dll.a;${SOURCE_DIR}/src/api/norlen.def"
               "Norlen.lib;${SOURCE_DIR}/src/api/norlen.def" "libPlexom.dll.a;${PLEXOM_DEF}"
               "libVURer.dll.a;${VURER_DEF}")
    list(GET pair 0 library)
    list(GET pair 1 def)
    def_names(${def})
    # Symbols: __imp__NAME and _NAME for each name (the i386 underscore before it), and the
    # import descriptor's three.
    run(${NM} --defined-only --format=just-symbols ${BUNDLE}/lib/${library})
    string(REGEX MATCHALL "[^\n]+" symbols "${out}")
    set(imported "")
    set(others "")
    list(FILTER symbols EXCLUDE REGEX ":$|^\\.idata\\$[0-9]$")  # member names, sections
    foreach(symbol ${symbols})
      # A decorated name (?...) has no underscore before it. (if() evaluates both sides of an
      # OR, and the second match would clear CMAKE_MATCH_1: one pattern each.)
      if(symbol MATCHES "^__imp_(\\?.+|_.+)$")
        string(REGEX REPLACE "^_" "" name "${CMAKE_MATCH_1}")
        list(APPEND imported "${name}")
      elseif(symbol MATCHES "^(\\?.+|_.+)$")
        string(REGEX REPLACE "^_" "" CMAKE_MATCH_1 "${CMAKE_MATCH_1}")
        if(NOT CMAKE_MATCH_1 IN_LIST names)
          list(APPEND others "${symbol}")
        endif()
      else()
        list(APPEND others "${symbol}")
      endif()
    endforeach()
    list(SORT imported)
    expect_same("${library} against ${def}" "${names}" "${imported}")
    string(REGEX REPLACE "\\.(dll\\.a|lib)$" "" stem "${library}")
    string(REGEX REPLACE "^lib" "" stem "${stem}")
    # The thunk list's end is named with a DEL before it, as in MSVC's import libraries.
    string(ASCII 127 delete)
    set(descriptor "${delete}${stem}_NULL_THUNK_DATA;__IMPORT_DESCRIPTOR_${stem}")
    expect_same("${library}: symbols besides the imports"
                "${descriptor};__NULL_IMPORT_DESCRIPTOR" "${others}")
    run(${AR} t ${BUNDLE}/lib/${library})
    string(REGEX MATCHALL "[^\n]+" members "${out}")
    list(REMOVE_DUPLICATES members)
    expect_same("${library}: member names" "${stem}.dll" "${members}")
    # The DLL exports the same names, the __stdcall ones without their @N.
    set(plain "")
    foreach(name ${names})
      string(REGEX REPLACE "^([A-Za-z_][A-Za-z0-9_]*)@[0-9]+$" "\\1" name "${name}")
      list(APPEND plain "${name}")
    endforeach()
    list(SORT plain)
    run(${OBJDUMP} -p ${BUNDLE}/bin/${stem}.dll)
    string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[ *[0-9]+\\] [^\n]+\n)*)"
           table "${out}")
    string(REGEX MATCHALL "\\] [^\n]+" rows "${CMAKE_MATCH_1}")
    string(REPLACE "] " "" exported "${rows}")
    list(SORT exported)
    expect_same("${stem}.dll's exports against ${def}" "${plain}" "${exported}")
    list(LENGTH names count)
    message(STATUS "${library}: ${count} names, as ${def}")
  endforeach()

elseif(CHECK STREQUAL "lld_link_client")
  # No Windows SDK and no MSVC run time are here: msvc_sdk/windows.h declares the few Win32
  # calls, kernel32.def and user32.def give their import libraries, and the client brings its
  # own entry point. The link itself takes lld-link's defaults (/SAFESEH among them).
  foreach(system kernel32 user32)
    run(${DLLTOOL} -m i386 -k -d ${SOURCE_DIR}/tests/bundle/${system}.def -l ${system}.lib)
  endforeach()
  run(${CLANG} --target=i686-pc-windows-msvc -ffreestanding -fno-autolink -std=c99 -Wall -Wextra
      -pedantic -Werror -I${SOURCE_DIR}/tests/bundle/msvc_sdk -I${BUNDLE}/include -c
      ${CLIENT_SOURCE} -o client.obj)
  run(${LLD_LINK} /out:client.exe client.obj ${BUNDLE}/lib/Norlen.lib kernel32.lib user32.lib)
  dlls_beside_programs()
  run(${EMULATOR} client.exe)
  # msvc/'s four files in place of bin/Plexom.dll and bin/VURer.dll, as a user replaces them.
  file(GLOB doubles ${BUNDLE}/msvc/*.dll)
  file(MAKE_DIRECTORY ${WORK_DIR}/msvc)
  file(COPY ${WORK_DIR}/client.exe ${BUNDLE}/bin/Norlen.dll ${doubles} DESTINATION ${WORK_DIR}/msvc)
  run(${EMULATOR} msvc/client.exe)

elseif(CHECK STREQUAL "mingw_client")
  run(${CC} -std=c99 -Wall -Wextra -pedantic -Werror -o client.exe ${CLIENT_SOURCE}
      -I${BUNDLE}/include -L${BUNDLE}/lib -lNorlen)
  dlls_beside_programs()
  run(${EMULATOR} client.exe)

elseif(CHECK STREQUAL "debug_link")
  # Every program and library that the bundle ships (on Linux the real files, not their links).
  if(PLATFORM STREQUAL "linux")
    file(GLOB candidates RELATIVE ${BUNDLE} ${BUNDLE}/bin/* ${BUNDLE}/lib/*.so*)
    set(library lib/libnorlen.so.${VERSION})
  else()
    file(GLOB candidates RELATIVE ${BUNDLE} ${BUNDLE}/bin/*.dll ${BUNDLE}/bin/*.exe)
    set(library bin/Norlen.dll)
  endif()
  set(shipped "")
  foreach(path ${candidates})
    if(NOT IS_SYMLINK ${BUNDLE}/${path})
      list(APPEND shipped ${path})
    endif()
  endforeach()
  if(NOT library IN_LIST shipped)
    message(FATAL_ERROR "the bundle has no ${library}: ${shipped}")
  endif()
  foreach(path ${shipped})
    get_filename_component(name ${path} NAME)
    run(${OBJDUMP} -h ${BUNDLE}/${path})
    if(out MATCHES "\\.debug_")
      message(FATAL_ERROR "${path} still holds debug information")
    endif()
    run(${OBJDUMP} -s -j .gnu_debuglink ${BUNDLE}/${path})
    if(NOT EXISTS ${BUNDLE}/debug/${name}.debug)
      message(FATAL_ERROR "${path} has no debug file debug/${name}.debug")
    endif()
  endforeach()
  # gdb looks for the linked name beside the file or in .debug beside it, and takes the file
  # only when its checksum matches.
  get_filename_component(dir ${library} DIRECTORY)
  get_filename_component(name ${library} NAME)
  file(MAKE_DIRECTORY ${WORK_DIR}/${dir}/.debug)
  file(COPY ${BUNDLE}/${library} DESTINATION ${WORK_DIR}/${dir})
  file(COPY ${BUNDLE}/debug/${name}.debug DESTINATION ${WORK_DIR}/${dir}/.debug)
  run(${GDB} -nx -batch -ex "info line QZMInit" ${library})
  if(NOT out MATCHES "Line [0-9]+ of \"[^\"]*lifecycle\\.cpp\"")
    message(FATAL_ERROR "gdb found no line information for QZMInit:\n${out}")
  endif()

elseif(CHECK STREQUAL "version_resources")
  get_filename_component(checker_dir ${VERSION_CHECK} DIRECTORY)
  file(GLOB dlls RELATIVE ${BUNDLE}/bin ${BUNDLE}/bin/*.dll)
  file(COPY ${VERSION_CHECK} DESTINATION ${WORK_DIR})
  dlls_beside_programs()
  get_filename_component(checker ${VERSION_CHECK} NAME)
  foreach(dll ${dlls})
    run(${EMULATOR} ${checker} ${dll} ${VERSION})
  endforeach()
  # The libraries built the maker's way, and their cores, read where they are.
  file(GLOB doubles RELATIVE ${BUNDLE} ${BUNDLE}/msvc/*.dll)
  file(COPY ${BUNDLE}/msvc DESTINATION ${WORK_DIR})
  foreach(dll ${doubles})
    run(${EMULATOR} ${checker} ${dll} ${VERSION})
  endforeach()

elseif(CHECK STREQUAL "cmake_client")
  file(WRITE ${WORK_DIR}/src/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\nproject(client C)\n"
       "find_package(Norlen ${VERSION} REQUIRED CONFIG)\n"
       "add_executable(client ${CLIENT_SOURCE})\n"
       "target_link_libraries(client PRIVATE Norlen::norlen)\n")
  run(${CMAKE_COMMAND} -S src -B build -G ${CMAKE_GENERATOR} -DCMAKE_C_COMPILER=${CC}
      -DCMAKE_PREFIX_PATH=${BUNDLE})
  run(${CMAKE_COMMAND} --build build)
  run(${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH build/client)

elseif(CHECK STREQUAL "pkgconfig_client")
  run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${BUNDLE}/lib/pkgconfig
      ${PKG_CONFIG} --cflags --libs norlen)
  string(STRIP "${out}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${CC} -std=c99 -Wall -Wextra -pedantic -Werror -o client ${CLIENT_SOURCE} ${flags})
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${BUNDLE}/lib ./client)

elseif(CHECK STREQUAL "linux_libraries")
  foreach(library norlen win32msg)
    run(objdump -p ${BUNDLE}/lib/lib${library}.so)
    if(NOT out MATCHES "SONAME +lib${library}\\.so\\.1\n")
      message(FATAL_ERROR "lib${library}.so has no soname lib${library}.so.1:\n${out}")
    endif()
  endforeach()
  # A copy runs, since the monitor writes its log beside itself.
  file(COPY ${BUNDLE}/bin ${BUNDLE}/lib DESTINATION ${WORK_DIR})
  run(${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH bin/norlen-monitor --duration 1
      --key DEMO:ALPHA)
  if(NOT out MATCHES "summary:")
    message(FATAL_ERROR "the installed monitor printed no summary:\n${out}")
  endif()

else()
  message(FATAL_ERROR "unknown CHECK '${CHECK}'")
endif()
