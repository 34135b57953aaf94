# Keeps the map of the sources true. Fails when
#  - a file under src/ includes a header of a layer above its own (or sits in no layer), or
#    code outside the platform layer includes <windows.h> itself;
#  - any file includes a path that climbs with "../": it names no layer or home, so the layer
#    order could not be checked, and one file's place would decide what another may include;
#  - a test includes a header of tests/ by a folder other than support/ (shared test headers
#    are "support/<name>.h"; one under tests/platform or tests/query would read as the
#    product's, and shadow it);
#  - a platform conditional (#if on _WIN32 and the like) appears anywhere but in src/platform,
#    include/, the stand-ins' public headers (standins/*/include), per-platform files (a win32/
#    or posix/ folder holding the same file names) and the tests of the public header and of the
#    bundles (tests/header, tests/bundle), which compile one client for each target on purpose;
#  - a tool (tools/<tool>/) includes with quotes anything but a header of its own tool, of
#    tools/support or one that the bundle installs: the tools are clients of the installed
#    interface, and their shared code has one home.
# Prints the include graph of src/ by layer on every run.
#
#   cmake -P cmake/check_sources.cmake                      check this checkout
#   cmake -DROOT=dir -P cmake/check_sources.cmake            check another tree
#   cmake -DSELF_TEST=ON -DWORK=dir -P cmake/check_sources.cmake
#                                    check the check on small trees of its own, made in dir

# The layers of src/, bottom to top: a file may include headers of its own layer and of the
# layers below it. norlen.h (include/) is the public interface and may be included anywhere.
set(NORLEN_LAYERS platform counters result query notify core api bridge)

# Files that still carry platform conditionals of their own, each waiting to be split into
# per-platform files. A file leaves this list when it is split; one listed without a
# conditional fails, so the list cannot go stale.
set(NORLEN_CONDITIONALS_PENDING "")

set(_conditional_regex
    "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)[^\n]*(_WIN32|_WIN64|__linux__|__unix__|__APPLE__|__MINGW32__|__MINGW64__|__CYGWIN__|_MSC_VER)")
set(_include_regex "^[ \t]*#[ \t]*include[ \t]*[\"<]")

# Where a platform conditional may stand (a path relative to the root).
function(_norlen_may_branch rel out)
  if(rel MATCHES "^(src/platform|include|tests/header|tests/bundle)/"
     OR rel MATCHES "^standins/[^/]+/include/" OR rel MATCHES "(^|/)(win32|posix)/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The headers in the bundle's include folder that a tool may include besides its own.
set(NORLEN_CLIENT_HEADERS norlen.h plexom_sim.h plexom_msgheader.h)

# Appends to <problems> each quoted include of the tool file rel that is not a header of its own
# tool, of tools/support or of NORLEN_CLIENT_HEADERS.
function(_norlen_check_tool_includes root rel problems)
  if(NOT rel MATCHES "^tools/([^/]+)/")
    return()
  endif()
  set(_tool ${CMAKE_MATCH_1})
  file(GLOB_RECURSE _own RELATIVE ${root} ${root}/tools/${_tool}/*.h ${root}/tools/support/*.h)
  set(_allowed ${NORLEN_CLIENT_HEADERS})
  foreach(header ${_own})
    get_filename_component(_name ${header} NAME)
    list(APPEND _allowed ${_name})
  endforeach()
  set(_found ${${problems}})
  file(STRINGS ${root}/${rel} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${_includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" _header "${line}")
    list(FIND _allowed "${_header}" _at)
    if(_at LESS 0)
      list(APPEND _found
           "${rel}: a tool includes \"${_header}\", not its own, tools/support's or installed")
    endif()
  endforeach()
  set(${problems} "${_found}" PARENT_SCOPE)
endfunction()

# Checks the tree at root; sets <problems> to the list of what is wrong (empty when nothing)
# and <graph> to one line per layer naming the layers it includes.
function(norlen_check_tree root pending problems graph)
  set(_problems "")
  file(GLOB _tops LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  set(_sources "")
  foreach(top ${_tops})
    if(NOT IS_DIRECTORY ${root}/${top} OR top MATCHES "^(build|dist|\\..*)$")
      continue()
    endif()
    file(GLOB_RECURSE _found RELATIVE ${root} ${root}/${top}/*.h ${root}/${top}/*.hpp
         ${root}/${top}/*.c ${root}/${top}/*.cc ${root}/${top}/*.cpp)
    list(APPEND _sources ${_found})
  endforeach()
  list(SORT _sources)

  foreach(layer ${NORLEN_LAYERS})
    set(_uses_${layer} "")
  endforeach()

  foreach(rel ${_sources})
    file(STRINGS ${root}/${rel} _includes REGEX "${_include_regex}")
    foreach(line ${_includes})
      if(line MATCHES "[\"<][^\">]*\\.\\./")
        string(STRIP "${line}" line)
        list(APPEND _problems "${rel}: includes a path that climbs with ../: ${line}")
      elseif(rel MATCHES "^tests/" AND line MATCHES "\"(([^/\"]+)/[^\"]+)\"")
        # The match is read in an if() of its own: the arguments of one are expanded before it
        # matches.
        if(NOT CMAKE_MATCH_2 STREQUAL "support" AND EXISTS ${root}/tests/${CMAKE_MATCH_1})
          string(STRIP "${line}" line)
          list(APPEND _problems
               "${rel}: includes a test header by a folder other than support/: ${line}")
        endif()
      endif()
    endforeach()

    # The platform cut.
    file(STRINGS ${root}/${rel} _branches REGEX "${_conditional_regex}")
    list(FIND pending ${rel} _pending_at)
    _norlen_may_branch(${rel} _may)
    if(_branches AND NOT _may AND _pending_at LESS 0)
      list(GET _branches 0 _first)
      string(STRIP "${_first}" _first)
      list(APPEND _problems "${rel}: platform conditional outside the platform layer: ${_first}")
    elseif(NOT _branches AND _pending_at GREATER_EQUAL 0)
      list(APPEND _problems
           "${rel}: has no platform conditional any more: take it off the pending list")
    endif()

    _norlen_check_tool_includes(${root} ${rel} _problems)

    # The layer order, for src/ only.
    if(NOT rel MATCHES "^src/([^/]+)/")
      if(rel MATCHES "^src/[^/]+$")
        list(APPEND _problems "${rel}: belongs to no layer")
      endif()
      continue()
    endif()
    set(_own ${CMAKE_MATCH_1})
    list(FIND NORLEN_LAYERS ${_own} _own_at)
    if(_own_at LESS 0)
      list(APPEND _problems "${rel}: src/${_own} is in no layer: add it to NORLEN_LAYERS")
      continue()
    endif()
    foreach(line ${_includes})
      if(line MATCHES "<windows\\.h>" AND NOT _own STREQUAL "platform")
        list(APPEND _problems "${rel}: includes <windows.h> instead of platform/win.h")
      endif()
      if(NOT line MATCHES "\"([^/\"]+)/[^\"]*\"")
        continue()
      endif()
      set(_used ${CMAKE_MATCH_1})
      list(FIND NORLEN_LAYERS ${_used} _used_at)
      if(_used_at LESS 0)
        continue()
      endif()
      if(_used_at GREATER _own_at)
        string(STRIP "${line}" line)
        list(APPEND _problems "${rel}: ${_own} includes from ${_used}, a layer above it: ${line}")
      endif()
      if(NOT _used STREQUAL _own)
        list(APPEND _uses_${_own} ${_used})
      endif()
    endforeach()
  endforeach()

  foreach(pending_rel ${pending})
    if(NOT EXISTS ${root}/${pending_rel})
      list(APPEND _problems "${pending_rel}: on the pending list but gone: take it off")
    endif()
  endforeach()

  set(_graph "")
  set(_top_down ${NORLEN_LAYERS})
  list(REVERSE _top_down)
  foreach(layer ${_top_down})
    set(_used "")
    foreach(below ${_top_down})
      list(FIND _uses_${layer} ${below} _at)
      if(_at GREATER_EQUAL 0)
        list(APPEND _used ${below})
      endif()
    endforeach()
    if(_used)
      string(REPLACE ";" ", " _used "${_used}")
    else()
      set(_used "(nothing)")
    endif()
    list(APPEND _graph "${layer} -> ${_used}")
  endforeach()
  set(${problems} "${_problems}" PARENT_SCOPE)
  set(${graph} "${_graph}" PARENT_SCOPE)
endfunction()

# The check's own cases, a table: each case adds one file (path, text) to a small good tree and
# names the one problem that must be found in it. The good tree alone must pass.
function(norlen_self_test work)
  set(_cases good)
  macro(_case name path text expect)
    list(APPEND _cases ${name})
    set(_path_${name} "${path}")
    set(_text_${name} "${text}")
    set(_expect_${name} "${expect}")
  endmacro()
  _case(up_include src/query/q.cpp "#include \"result/r.h\"\n  #  include \"notify/n.h\"\n"
        "src/query/q.cpp: query includes from notify")
  _case(climbing_include src/query/q.cpp "#include \"../notify/n.h\"\n"
        "src/query/q.cpp: includes a path that climbs with ../")
  _case(climbing_include_outside_src tests/x/t.cpp "#include <../src/api/a.h>\n"
        "tests/x/t.cpp: includes a path that climbs with ../")
  _case(test_header_by_product_prefix tests/x/t.cpp "#include \"query/wait.h\"\n"
        "tests/x/t.cpp: includes a test header by a folder other than support/")
  _case(no_layer src/extra/e.h "\n" "src/extra/e.h: src/extra is in no layer")
  _case(own_windows src/notify/n.cpp "#include <windows.h>\n"
        "src/notify/n.cpp: includes <windows.h>")
  _case(shared_branch src/result/r.cpp "int f() {\n#if defined(_WIN32)\n  return 1;\n#endif\n}\n"
        "src/result/r.cpp: platform conditional")
  _case(tool_branch tools/x/t.cpp "# ifdef __MINGW32__\n#endif\n"
        "tools/x/t.cpp: platform conditional")
  _case(stale_pending tools/x/pending.cpp "int g();\n"
        "tools/x/pending.cpp: has no platform conditional any more")
  _case(tool_private tools/x/w.cpp "#include \"x.h\"\n#include \"platform/win.h\"\n"
        "tools/x/w.cpp: a tool includes \"platform/win.h\"")
  _case(tool_neighbour tools/y/v.cpp "#include \"s.h\"\n#include \"x.h\"\n"
        "tools/y/v.cpp: a tool includes \"x.h\"")
  set(_failed "")
  foreach(case ${_cases})
    set(dir ${work}/${case})
    file(REMOVE_RECURSE ${dir})
    file(WRITE ${dir}/src/platform/win.h "#if defined(_WIN32)\n#include <windows.h>\n#endif\n")
    file(WRITE ${dir}/src/core/a.cpp "#include \"platform/win.h\"\n#include \"norlen.h\"\n")
    file(WRITE ${dir}/src/api/b.cpp "#include \"core/a.h\"\n#include \"counters/c.h\"\n")
    file(WRITE ${dir}/include/norlen.h "#ifdef _WIN32\n#endif\n")
    file(WRITE ${dir}/tests/query/wait.h "\n")
    file(WRITE ${dir}/tests/support/stop.h "\n")
    file(WRITE ${dir}/tests/query/t.cpp "#include \"support/stop.h\"\n#include \"wait.h\"\n")
    file(WRITE ${dir}/tools/x/posix/p.cpp "#if defined(__linux__)\n#endif\n")
    file(WRITE ${dir}/tools/x/pending.cpp "#ifdef _WIN32\n#endif\n")
    file(WRITE ${dir}/tools/x/x.h "#include <windows.h>\n#include \"norlen.h\"\n")
    file(WRITE ${dir}/tools/support/s.h "#include \"plexom_sim.h\"\n")
    file(WRITE ${dir}/tools/x/posix/q.cpp "#include \"x.h\"\n#include \"s.h\"\n")
    set(_pending tools/x/pending.cpp)
    set(_expect "")
    if(NOT case STREQUAL "good")
      file(WRITE ${dir}/${_path_${case}} "${_text_${case}}")
      set(_expect "${_expect_${case}}")
    endif()
    norlen_check_tree(${dir} "${_pending}" _found _graph)
    list(LENGTH _found _count)
    if(_expect STREQUAL "")
      if(NOT _count EQUAL 0)
        list(APPEND _failed "${case}: the good tree was refused: ${_found}")
      endif()
      if(NOT "${_graph}" MATCHES "api -> core, counters;")
        list(APPEND _failed "${case}: the graph is wrong: ${_graph}")
      endif()
    elseif(NOT _count EQUAL 1 OR NOT "${_found}" MATCHES "^${_expect}")
      list(APPEND _failed "${case}: expected '${_expect}…' alone, found: ${_found}")
    endif()
  endforeach()
  if(_failed)
    string(REPLACE ";" "\n  " _failed "${_failed}")
    message(FATAL_ERROR "the source check misjudged:\n  ${_failed}")
  endif()
  message(STATUS "the source check judged all its cases right")
endfunction()

if(SELF_TEST)
  norlen_self_test(${WORK})
  return()
endif()
if(NOT ROOT)
  get_filename_component(ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()
norlen_check_tree(${ROOT} "${NORLEN_CONDITIONALS_PENDING}" _problems _graph)
string(REPLACE ";" "\n  " _graph "${_graph}")
message("include graph of src/ by layer (top to bottom):\n  ${_graph}")
if(_problems)
  string(REPLACE ";" "\n  " _problems "${_problems}")
  message(FATAL_ERROR "the sources leave the map:\n  ${_problems}")
endif()
