# Runs norlen-monitor on the simulator (through the cross emulator on Windows) and checks what it
# printed with monitor_run_check. Every process has a time limit, so a hang fails the test.
#   cmake -DMONITOR=exe -DCHECKER=exe [-DEMULATOR=launcher] -DMODE=json|human|count|reconnect|usage
#         -DWORK_DIR=dir -P run_monitor.cmake
foreach(var MONITOR CHECKER MODE WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_monitor.cmake needs -D${var}=...")
  endif()
endforeach()

# What the simulator's feed publishes: every ring kind and the kind-10 texts.
set(KINDS "0,1,2,3,4,5,8,9,10")
set(SUBSCRIPTION --key DEMO:ALPHA --key DEMO:BRAVO --query DEMO,ALPHA,20261222,1,5)
# A fast feed, so that every ring kind turns up within a short run; texts come every 1 to 3
# seconds whatever the rate, hence runs of 4 seconds.
set(ENV{PLEXOM_SIM_RATE} 200)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Runs the monitor with the given arguments; sets rc, out and err in the caller.
function(run_monitor)
  execute_process(COMMAND ${EMULATOR} ${MONITOR} ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR}
                  OUTPUT_FILE ${WORK_DIR}/out.txt ERROR_FILE ${WORK_DIR}/err.txt
                  RESULT_VARIABLE result TIMEOUT 120)
  file(READ ${WORK_DIR}/out.txt output)
  file(READ ${WORK_DIR}/err.txt errors)
  set(rc "${result}" PARENT_SCOPE)
  set(out "${output}" PARENT_SCOPE)
  set(err "${errors}" PARENT_SCOPE)
endfunction()

function(expect_exit expected)
  if(NOT rc STREQUAL "${expected}")
    message(FATAL_ERROR "norlen-monitor exited with '${rc}', expected ${expected}\n"
                        "stderr:\n${err}\nstdout:\n${out}")
  endif()
endfunction()

function(check_output count)
  execute_process(COMMAND ${EMULATOR} ${CHECKER} ${ARGN} out.txt ${KINDS} ${count}
                  WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report TIMEOUT 120)
  if(NOT result STREQUAL "0")
    message(FATAL_ERROR "the monitor's output did not pass (${result}):\n${report}")
  endif()
endfunction()

if(MODE STREQUAL "json")
  run_monitor(--json --duration 4 ${SUBSCRIPTION})
  expect_exit(0)
  check_output(0 --gtest_filter=MonitorRunJson.*)
elseif(MODE STREQUAL "human")
  run_monitor(--duration 4 --stats ${SUBSCRIPTION})
  expect_exit(0)
  check_output(0 --gtest_filter=MonitorRunHuman.*)
elseif(MODE STREQUAL "count")
  # The long duration is only a bound: the count ends the run.
  run_monitor(--json --count 5 --duration 100 ${SUBSCRIPTION})
  expect_exit(0)
  check_output(5 --gtest_filter=MonitorRunJson.*)
elseif(MODE STREQUAL "reconnect")
  run_monitor(--json --duration 2 --check-interval 50 --id NOTHING)
  expect_exit(0)
  check_output(0 --gtest_filter=MonitorRunReconnect.*)
elseif(MODE STREQUAL "usage")
  run_monitor(--duration 1 --query DEMO,ALPHA,twenty,1,5)
  expect_exit(2)
  if(NOT err MATCHES "TRADEDATE 'twenty'" OR NOT err MATCHES "Usage:")
    message(FATAL_ERROR "no reason or usage for a bad argument:\n${err}")
  endif()
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "a bad argument must not start a run:\n${out}")
  endif()
  run_monitor(--help)
  expect_exit(0)
  if(NOT out MATCHES "Usage:")
    message(FATAL_ERROR "--help printed no usage:\n${out}")
  endif()
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
