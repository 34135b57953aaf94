# The monitor and the README's sample for the 64-bit library (our addition), built by the win64
# preset from the tools' own sources, as a client of the installed header and the 64-bit
# Norlen.dll: the simulator's controls are never in a 64-bit process (the stand-in runs in the
# host), so the monitor finds no market of its own there and is given its keys.
find_path(NORLEN_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(NORLEN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT NORLEN_CLI11_INCLUDE OR NOT NORLEN_JSON_INCLUDE)
  message(FATAL_ERROR "the tools need CLI11 and nlohmann-json (Debian: libcli11-dev, nlohmann-json3-dev)")
endif()
set(_tools ${CMAKE_SOURCE_DIR}/tools)
set(_third_party ${CMAKE_BINARY_DIR}/tools/third_party)
set(_client_include ${CMAKE_BINARY_DIR}/tools/client_include)
file(MAKE_DIRECTORY ${_third_party} ${_client_include})
file(CREATE_LINK ${NORLEN_CLI11_INCLUDE}/CLI ${_third_party}/CLI SYMBOLIC)
file(CREATE_LINK ${NORLEN_JSON_INCLUDE}/nlohmann ${_third_party}/nlohmann SYMBOLIC)
foreach(header include/norlen.h standins/plexom/include/plexom_sim.h
               src/platform/plexom/plexom_msgheader.h)
  get_filename_component(_name ${header} NAME)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${_client_include}/${_name} SYMBOLIC)
endforeach()
add_library(tools_third_party INTERFACE)
target_include_directories(tools_third_party SYSTEM INTERFACE ${_third_party})
add_library(norlen_client_headers INTERFACE)
target_include_directories(norlen_client_headers INTERFACE ${_client_include})
target_compile_definitions(norlen_client_headers INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX)

add_library(norlen_tool_support STATIC
  ${_tools}/support/message_window.cpp ${_tools}/support/notify_decode.cpp
  ${_tools}/support/safe_text.cpp ${_tools}/support/simulator_symbols.cpp
  ${_tools}/support/stamp.cpp ${_tools}/support/watch_options.cpp)
target_include_directories(norlen_tool_support PUBLIC ${_tools}/support)
target_link_libraries(norlen_tool_support PUBLIC norlen_client_headers user32 kernel32
                                          PRIVATE tools_third_party)
target_compile_definitions(norlen_tool_support PRIVATE NORLEN_MESSAGING_MODULE="Plexom.dll")
norlen_warnings(norlen_tool_support)

add_library(monitor_core STATIC
  ${_tools}/monitor/options.cpp ${_tools}/monitor/stats_table.cpp
  ${_tools}/monitor/human_output.cpp ${_tools}/monitor/json_writer.cpp
  ${_tools}/monitor/json_output.cpp ${_tools}/monitor/record_output.cpp
  ${_tools}/monitor/board_output.cpp)
target_include_directories(monitor_core PUBLIC ${_tools}/monitor)
target_compile_definitions(monitor_core PUBLIC NORLEN_PROJECT_VERSION="${PROJECT_VERSION}")
target_link_libraries(monitor_core PUBLIC norlen_tool_support tools_third_party)
norlen_warnings(monitor_core)
set_source_files_properties(${_tools}/monitor/options.cpp PROPERTIES COMPILE_OPTIONS -O0)

add_executable(norlen-monitor ${_tools}/monitor/main.cpp ${_tools}/monitor/monitor_client.cpp
                              ${_tools}/monitor/win32/monitor_platform.cpp)
target_link_libraries(norlen-monitor PRIVATE monitor_core norlen_tool_support norlen64 version)
norlen_warnings(norlen-monitor)
install(TARGETS norlen-monitor RUNTIME DESTINATION bin)
add_dependencies(norlen_dist norlen-monitor)
