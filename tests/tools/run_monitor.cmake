# Runs norlen-monitor on the simulator (through the cross emulator on Windows) and checks what it
# printed, with monitor_run_check and, where Python's jsonschema is at hand, against the schema of
# the JSON lines. Every process has a time limit, so a hang fails the test.
#   cmake -DMONITOR=exe -DCHECKER=exe [-DEMULATOR=launcher] -DMODE=mode -DWORK_DIR=dir
#         -DSOURCE_DIR=tests/tools [-DPYTHON=python3] [-DSCHEMA=file] [-DTMUX=tmux]
#         [-DBARE_PLEXOM=lib -DNORLEN_LIB=lib -DVURER_LIB=lib] [-DBARE_PLEXOM_NEEDS=lib]
#         [-DVURER_LIB_NEEDS=lib] -P run_monitor.cmake
# (the NEEDS: a DLL that the library before it needs beside it, as a library built the maker's
# way needs the DLL of its core)
foreach(var MONITOR CHECKER MODE WORK_DIR SOURCE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_monitor.cmake needs -D${var}=...")
  endif()
endforeach()

# What the simulator's feed publishes: every ring kind and the kind-10 texts.
set(KINDS "0,1,2,3,4,5,8,9,10")
set(KEYS --key DEMO:ALPHA --key DEMO:BRAVO)
set(QUERY --query DEMO,ALPHA,20261222,1,5)
set(SUBSCRIPTION ${KEYS} ${QUERY})
# A fast feed, so that every ring kind turns up within a short run; texts come every 1 to 3
# seconds whatever the rate, hence runs of 4 seconds.
set(ENV{PLEXOM_SIM_RATE} 200)
set(FIXTURES ${SOURCE_DIR}/fixtures)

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

function(expect_match text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what}: no match for '${regex}' in:\n${text}")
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

# Every line of file against the documented schema; first_type: the type of its first line.
function(check_schema file first_type)
  if(NOT PYTHON OR NOT SCHEMA)
    message(STATUS "no python3 with jsonschema: ${file} not checked against the schema")
    return()
  endif()
  execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/validate_json_lines.py ${SCHEMA} ${first_type}
                          ${file}
                  WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report TIMEOUT 120)
  if(NOT result STREQUAL "0")
    message(FATAL_ERROR "${file} does not follow the schema (${result}):\n${report}")
  endif()
endfunction()

# The rows that the board must show for fixtures/board.jsonl: what the simulator replays.
set(BOARD_ALPHA "DEMO +ALPHA +1042 +\\+42 +- +- +1010 7 +- +- +- +1042 LAST 10\\.42 ")
set(BOARD_BRAVO "DEMO +BRAVO +4990 +-10 +-3 4 +77 +- +- +- +QUOTE 49\\.90 +- ")
set(BOARD_TEXT "text 1 \\(11 bytes\\): NEWS \\\\x01 TEXT")

if(MODE STREQUAL "json")
  run_monitor(--json --duration 4 ${SUBSCRIPTION})
  expect_exit(0)
  check_output(0 --gtest_filter=MonitorRunJson.*)
  check_schema(out.txt start)
elseif(MODE STREQUAL "human")
  run_monitor(--duration 4 --stats ${SUBSCRIPTION})
  expect_exit(0)
  check_output(0 --gtest_filter=MonitorRunHuman.*)
elseif(MODE STREQUAL "count")
  # The long duration is only a bound: the count ends the run. No query: the run may end before
  # its answer, and an unanswered query makes the exit status 1.
  run_monitor(--json --count 5 --duration 100 ${KEYS})
  expect_exit(0)
  check_output(5 --gtest_filter=MonitorRunJson.*)
elseif(MODE STREQUAL "reconnect")
  run_monitor(--json --duration 2 --check-interval 50 --id NOTHING)
  expect_exit(0)
  check_output(0 --gtest_filter=MonitorRunReconnect.*)
  check_schema(out.txt start)
elseif(MODE STREQUAL "usage")
  # One line that says what is wrong, one that points to --help, and no run.
  foreach(args "--duration;1;--query;DEMO,ALPHA,twenty,1,5|TRADEDATE 'twenty'"
               "--count;0|--count: '0' is not a whole number"
               "--duration;abc|--duration: 'abc' is not a number"
               "--id;--duration;0.3|--id: '--duration' is an option"
               "--key;DEMO:ABCDEFGHIJKLMNOPQ|KEY 'ABCDEFGHIJKLMNOPQ' is longer than 16")
    string(REPLACE "|" ";" parts "${args}")
    list(POP_BACK parts reason)
    run_monitor(${parts})
    expect_exit(2)
    expect_match("${err}"
                 "^norlen-monitor: [^\n]*${reason}[^\n]*\nRun 'norlen-monitor --help' for the options\\.\r?\n$"
                 "usage error for ${parts}")
    if(NOT out STREQUAL "")
      message(FATAL_ERROR "a bad argument must not start a run:\n${out}")
    endif()
  endforeach()
  # A record file that cannot be made: named, and no run.
  run_monitor(--duration 1 --key DEMO:ALPHA --record no-such-folder/record.jsonl)
  expect_exit(1)
  expect_match("${err}" "^norlen-monitor: cannot create the record file 'no-such-folder/record\\.jsonl'"
               "an unwritable record file")
  run_monitor(--help)
  expect_exit(0)
  expect_match("${out}" "Usage:" "--help")
  expect_match("${out}" "Exit status: 0" "--help lists the exit statuses")
  expect_match("${out}" "PLEXOM_SIM_REPLAY_SPEED" "--help lists the simulator's settings")
  run_monitor(--version)
  expect_exit(0)
  expect_match("${out}" "^norlen-monitor [0-9]+\\.[0-9]+\\.[0-9]+\r?\nNorlen [0-9]+\\.[0-9]+\\.[0-9]+"
               "--version")
elseif(MODE STREQUAL "settings")
  # Each bad setting once on stderr, with the value used instead; the run goes on.
  set(ENV{PLEXOM_SIM_RATE} abc)
  set(ENV{PLEXOM_SIM_SYMBOLS} garbage)
  set(ENV{PLEXOM_SIM_THREADS} -5)
  run_monitor(--duration 1)
  expect_exit(0)
  foreach(line "PLEXOM_SIM_RATE='abc' is not a whole number from 0 to 10000; using 20"
               "PLEXOM_SIM_THREADS='-5' is not a whole number from 2 to 64; using 4"
               "PLEXOM_SIM_SYMBOLS='garbage' holds no ID:KEY entry")
    if(NOT err MATCHES "plexom: ${line}" OR err MATCHES "${line}.*${line}")
      message(FATAL_ERROR "'${line}' not reported exactly once:\n${err}")
    endif()
  endforeach()
  # The default market, since the list held nothing usable.
  expect_match("${out}" "ALPHA +SPOT" "the default market")
elseif(MODE STREQUAL "bare")
  # A messaging library without the simulator's functions, as a vendor's would be.
  foreach(var BARE_PLEXOM NORLEN_LIB VURER_LIB)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "MODE bare needs -D${var}=...")
    endif()
  endforeach()
  if(EMULATOR)
    # Windows finds DLLs beside the executable first.
    file(COPY ${MONITOR} ${NORLEN_LIB} ${VURER_LIB} ${BARE_PLEXOM} ${BARE_PLEXOM_NEEDS}
              ${VURER_LIB_NEEDS} DESTINATION ${WORK_DIR}/app)
    get_filename_component(name ${MONITOR} NAME)
    set(MONITOR ${WORK_DIR}/app/${name})
  else()
    get_filename_component(bare_dir ${BARE_PLEXOM} DIRECTORY)
    set(ENV{LD_LIBRARY_PATH} "${bare_dir}")
  endif()
  run_monitor(--duration 1)
  expect_exit(2)
  expect_match("${err}" "not the simulator.*pass --id ID or --key ID:KEY" "no market without it")
  run_monitor(--json --duration 2 --key DEMO:ALPHA)
  expect_exit(0)
  expect_match("${out}" "\"simulator\":false" "the start line says so")
  expect_match("${out}" "\"type\":\"notify\",[^\n]*\"key\":\"ALPHA\"" "notifications all the same")
elseif(MODE STREQUAL "replay")
  # Record a live run, replay it as fast as possible while recording again: the two recordings
  # agree apart from times. Then replay it at the recorded pace.
  set(ENV{PLEXOM_SIM_RATE} 100)
  run_monitor(--json --duration 2 --record first.jsonl ${SUBSCRIPTION})
  expect_exit(0)
  check_schema(first.jsonl header)
  set(ENV{PLEXOM_SIM_REPLAY} ${WORK_DIR}/first.jsonl)
  set(ENV{PLEXOM_SIM_REPLAY_SPEED} 0)
  run_monitor(--json --duration 2 --record second.jsonl ${SUBSCRIPTION})
  expect_exit(0)
  check_schema(second.jsonl header)
  check_schema(out.txt start)
  set(ENV{PLEXOM_SIM_REPLAY_SPEED} 1)
  run_monitor(--json --duration 3 --record paced.jsonl ${SUBSCRIPTION})
  expect_exit(0)
  if(PYTHON)
    foreach(pair "second.jsonl" "paced.jsonl;0.8")
      execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/compare_records.py first.jsonl ${pair}
                      WORKING_DIRECTORY ${WORK_DIR}
                      RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report
                      TIMEOUT 120)
      if(NOT result STREQUAL "0")
        message(FATAL_ERROR "the replay's recording differs (${pair}):\n${report}")
      endif()
    endforeach()
  else()
    message(STATUS "no python3: recordings not compared")
  endif()
elseif(MODE STREQUAL "replay_hostile")
  # Files no recording makes: an endless line (/dev/zero) is refused at once, naming the file and
  # the line, and the generated feed runs; a time the clock cannot hold and an integer out of
  # range are bad lines, reported with their numbers; a pace too slow is refused as a setting.
  set(ENV{PLEXOM_SIM_REPLAY} /dev/zero)
  run_monitor(--json --duration 1 ${KEYS})
  expect_exit(0)
  expect_match("${err}" "plexom: PLEXOM_SIM_REPLAY='/dev/zero' line 1 is longer than 8388608 bytes[^\n]*using the generated feed" "stderr")
  expect_match("${out}" "\"type\":\"notify\"" "the generated feed")
  file(WRITE ${WORK_DIR}/hostile.jsonl
       "{\"type\":\"header\",\"t\":0,\"format\":\"norlen-record\",\"version\":1}\n"
       "{\"type\":\"call\",\"t\":1e28,\"op\":\"OnNotify1\",\"args\":[\"DEMO\",\"ALPHA\",1]}\n"
       "{\"type\":\"call\",\"t\":0.1,\"op\":\"OnNotify1\",\"args\":[\"DEMO\",\"ALPHA\",18446744073709551615]}\n"
       "{\"type\":\"call\",\"t\":0.2,\"op\":\"OnNotify1\",\"args\":[\"DEMO\",\"ALPHA\",77]}\n")
  set(ENV{PLEXOM_SIM_REPLAY} ${WORK_DIR}/hostile.jsonl)
  set(ENV{PLEXOM_SIM_REPLAY_SPEED} 1e-9)
  run_monitor(--json --duration 1.5 ${KEYS})
  expect_exit(0)
  expect_match("${err}" "PLEXOM_SIM_REPLAY_SPEED='1e-9' is not 0 or a number from 0.01 to 1000; using 1" "the pace")
  expect_match("${err}" "hostile.jsonl' line 2: time \"t\" beyond 10000000 seconds; skipped" "the time")
  expect_match("${err}" "hostile.jsonl' line 3: OnNotify1 argument 3 is not a 32-bit integer; skipped" "the integer")
  string(REGEX MATCHALL "\"kind\":1,[^\n]*" values "${out}")
  if(NOT values MATCHES "\"values\":\\[77\\]" OR values MATCHES "\"values\":\\[-1\\]")
    message(FATAL_ERROR "the replay gives 77 alone:\n${values}")
  endif()
elseif(MODE STREQUAL "unanswered")
  # The recording holds the query but no answer: the replay never answers it.
  set(ENV{PLEXOM_SIM_REPLAY} ${FIXTURES}/unanswered.jsonl)
  run_monitor(--duration 1 ${SUBSCRIPTION})
  expect_exit(1)
  expect_match("${err}" "norlen-monitor: 1 query was never answered \\(cookie 1\\)" "stderr")
  expect_match("${out}" "summary: [^\n]*1 sent, 0 answered" "the summary is printed")
elseif(MODE STREQUAL "board")
  # Not a terminal: plain frames, one after the other, without escape sequences.
  set(ENV{PLEXOM_SIM_REPLAY} ${FIXTURES}/board.jsonl)
  set(ENV{PLEXOM_SIM_REPLAY_SPEED} 0)
  run_monitor(--board --duration 1.5 --refresh 200 ${KEYS})
  expect_exit(0)
  string(ASCII 27 escape)
  if(out MATCHES "${escape}")
    message(FATAL_ERROR "escape sequences where the output is not a terminal:\n${out}")
  endif()
  string(REGEX MATCHALL "\nid +key +last +change" frames "${out}")
  list(LENGTH frames n)
  if(n LESS 3)
    message(FATAL_ERROR "${n} frames in 1.5 s at 200 ms:\n${out}")
  endif()
  expect_match("${out}" "\n${BOARD_ALPHA}[^\n]*\n${BOARD_BRAVO}" "the rows")
  expect_match("${out}" "${BOARD_TEXT}" "the latest text")
  expect_match("${out}" "posts_failed=0 overwritten_unread=0" "the status line")
elseif(MODE STREQUAL "board_market")
  # The simulator's whole market, with two seeds: one row per symbol, each kind 0 on the row of
  # the identifier its text names (none makes a row without an identifier).
  foreach(seed 1 4)
    set(ENV{PLEXOM_SIM_SEED} ${seed})
    run_monitor(--board --duration 1.5 --refresh 500)
    expect_exit(0)
    string(FIND "${out}" "\nid " at REVERSE)
    string(SUBSTRING "${out}" ${at} -1 last)
    string(FIND "${last}" "\n\n" end)
    string(SUBSTRING "${last}" 0 ${end} last)
    string(REGEX MATCHALL "\n[^\n]+" rows "${last}")
    list(LENGTH rows n)
    math(EXPR n "${n} - 1")  # the column names
    if(NOT n EQUAL 8 OR last MATCHES "\n- ")
      message(FATAL_ERROR "seed ${seed}: ${n} rows for the market's 8 symbols:\n${last}")
    endif()
  endforeach()
elseif(MODE STREQUAL "board_tmux_small")
  # A terminal of 12 rows for the market's 8 symbols: the title stays on the first line, and a
  # line says how many rows are not shown.
  string(RANDOM LENGTH 8 suffix)
  set(socket norlen-board-small-${suffix})
  file(WRITE ${WORK_DIR}/board.sh
       "cd '${WORK_DIR}' && '${MONITOR}' --board --duration 3 --refresh 100 2> err.txt; "
       "sleep 30\n")
  execute_process(COMMAND ${TMUX} -L ${socket} -f /dev/null new-session -d -x 160 -y 12
                          -s board "sh ${WORK_DIR}/board.sh"
                  RESULT_VARIABLE result ERROR_VARIABLE report TIMEOUT 30)
  if(NOT result STREQUAL "0")
    message(FATAL_ERROR "tmux did not start (${result}): ${report}")
  endif()
  set(screen "")
  foreach(attempt RANGE 40)
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
    execute_process(COMMAND ${TMUX} -L ${socket} capture-pane -p -t board
                    OUTPUT_VARIABLE screen TIMEOUT 30)
    if(screen MATCHES "not shown" AND attempt GREATER 10)
      break()
    endif()
  endforeach()
  execute_process(COMMAND ${TMUX} -L ${socket} kill-server TIMEOUT 30)
  file(WRITE ${WORK_DIR}/screen.txt "${screen}")
  expect_match("${screen}" "^norlen-monitor +[0-9.]+ s" "the title on the first line")
  expect_match("${screen}" "\nlibrary: posted=" "the status line")
  expect_match("${screen}" "\n4 of 8 symbols not shown: the terminal has 12 rows" "the note")
elseif(MODE STREQUAL "board_tmux")
  # A real terminal: the board redrawn in place in a tmux pane, read back with capture-pane.
  set(socket norlen-board-${CMAKE_CURRENT_LIST_LINE}-${MODE})
  string(RANDOM LENGTH 8 suffix)
  set(socket "${socket}-${suffix}")
  file(WRITE ${WORK_DIR}/board.sh
       "cd '${WORK_DIR}' && PLEXOM_SIM_REPLAY='${FIXTURES}/board.jsonl' PLEXOM_SIM_REPLAY_SPEED=0 "
       "'${MONITOR}' --board --duration 4 --refresh 100 --key DEMO:ALPHA --key DEMO:BRAVO "
       "2> err.txt; echo \"exit=$?\" > rc.txt; sleep 30\n")
  execute_process(COMMAND ${TMUX} -L ${socket} -f /dev/null new-session -d -x 180 -y 30
                          -s board "sh ${WORK_DIR}/board.sh"
                  RESULT_VARIABLE result ERROR_VARIABLE report TIMEOUT 30)
  if(NOT result STREQUAL "0")
    message(FATAL_ERROR "tmux did not start (${result}): ${report}")
  endif()
  # While it runs: wait until the replayed rows are on the screen.
  set(screen "")
  foreach(attempt RANGE 40)
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
    execute_process(COMMAND ${TMUX} -L ${socket} capture-pane -p -t board
                    OUTPUT_VARIABLE screen TIMEOUT 30)
    if(screen MATCHES "${BOARD_BRAVO}" AND screen MATCHES "n/s" AND attempt GREATER 10)
      break()
    endif()
  endforeach()
  file(WRITE ${WORK_DIR}/running.txt "${screen}")
  # After the end: the last frame in place, then the summary below it.
  foreach(attempt RANGE 80)
    if(EXISTS ${WORK_DIR}/rc.txt)
      break()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
  endforeach()
  execute_process(COMMAND ${TMUX} -L ${socket} capture-pane -p -t board
                  OUTPUT_VARIABLE final TIMEOUT 30)
  execute_process(COMMAND ${TMUX} -L ${socket} kill-server TIMEOUT 30)
  file(WRITE ${WORK_DIR}/final.txt "${final}")
  foreach(which screen final)
    expect_match("${${which}}" "\n${BOARD_ALPHA}[^\n]*\n${BOARD_BRAVO}" "rows (${which})")
    expect_match("${${which}}" "${BOARD_TEXT}" "the latest text (${which})")
    # Redrawn in place: one header on the screen however many frames were drawn.
    string(REGEX MATCHALL "id +key +last +change" headers "${${which}}")
    list(LENGTH headers n)
    if(NOT n EQUAL 1)
      message(FATAL_ERROR "${n} headers on the screen (${which}), not one:\n${${which}}")
    endif()
  endforeach()
  expect_match("${screen}" "^norlen-monitor +[0-9.]+ s +10 notifications" "the title line")
  expect_match("${final}" "summary: 4\\.[0-9]+ s, 10 notifications" "the summary after the board")
  file(READ ${WORK_DIR}/rc.txt rc_text)
  expect_match("${rc_text}" "exit=0" "exit status")
elseif(MODE STREQUAL "sigterm")
  # SIGTERM ends the run as Ctrl+C does: QZMFini, the summary, exit 0.
  execute_process(COMMAND sh -c
                  "'${MONITOR}' --json --duration 60 --key DEMO:ALPHA > out.txt 2> err.txt & pid=$!; sleep 1.5; kill -TERM $pid; wait $pid"
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc TIMEOUT 30)
  file(READ ${WORK_DIR}/out.txt out)
  file(READ ${WORK_DIR}/err.txt err)
  expect_exit(0)
  expect_match("${out}" "\"type\":\"summary\"[^\n]*\"interrupted\":true" "the summary")
elseif(MODE STREQUAL "full_output")
  # An output that cannot take the lines (Linux's /dev/full): exit 1, and a line that says so.
  execute_process(COMMAND sh -c "'${MONITOR}' --json --duration 0.5 --key DEMO:ALPHA > /dev/full"
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 30)
  set(out "")
  expect_exit(1)
  expect_match("${err}" "norlen-monitor: the output could not be written" "stderr")
elseif(MODE STREQUAL "pipe")
  # A reader that goes away after one line (| head -1), in the line and the JSON format: the run
  # stops at the failed write long before its duration, with QZMFini, one line on stderr and
  # exit 1, and the record file holds whole lines.
  string(REPLACE ";" " " subscription "${SUBSCRIPTION}")
  foreach(format human json)
    set(flag "")
    if(format STREQUAL "json")
      set(flag --json)
    endif()
    file(REMOVE ${WORK_DIR}/rec.jsonl ${WORK_DIR}/status.txt)
    execute_process(COMMAND sh -c
                    "{ '${MONITOR}' ${flag} --duration 60 ${subscription} --record rec.jsonl 2> err.txt; echo $? > status.txt; } | head -1 > out.txt"
                    WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 30)
    file(READ ${WORK_DIR}/status.txt rc)
    string(STRIP "${rc}" rc)
    file(READ ${WORK_DIR}/err.txt err)
    file(READ ${WORK_DIR}/out.txt out)
    expect_exit(1)
    if(NOT err STREQUAL "norlen-monitor: the output could not be written\n")
      message(FATAL_ERROR "${format}: stderr must be that one line, not:\n${err}")
    endif()
    file(READ ${WORK_DIR}/rec.jsonl record)
    expect_match("${record}" "^{\"type\":\"header\"[^\n]*\n(.*\n)?$" "${format}: the record file")
    check_schema(rec.jsonl header)
  endforeach()
elseif(MODE STREQUAL "record_full")
  # A record file that reaches the file system's limit (a file size limit, whose signal is
  # ignored as on a full disk): the error line, exit 1, and the file cut back to its last whole
  # line.
  string(REPLACE ";" " " subscription "${SUBSCRIPTION}")
  execute_process(COMMAND sh -c
                  "trap '' XFSZ; ulimit -f 64; exec '${MONITOR}' --json --duration 60 ${subscription} --record rec.jsonl > /dev/null"
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 30)
  set(out "")
  expect_exit(1)
  expect_match("${err}" "norlen-monitor: cannot write the record file 'rec.jsonl'" "stderr")
  file(READ ${WORK_DIR}/rec.jsonl record)
  file(SIZE ${WORK_DIR}/rec.jsonl size)
  if(size LESS 1000)
    message(FATAL_ERROR "the limit was not reached as planned: ${size} bytes")
  endif()
  expect_match("${record}" "^{\"type\":\"header\"[^\n]*\n(.*\n)?$" "the record file")
  check_schema(rec.jsonl header)
elseif(MODE STREQUAL "doc")
  # The examples of docs/monitor-json.md: one of every type, each valid under the schema.
  file(STRINGS ${SOURCE_DIR}/../../docs/monitor-json.md examples REGEX "^{\"type\":")
  string(REPLACE ";" "\n" text "${examples}")
  file(WRITE ${WORK_DIR}/examples.jsonl "${text}\n")
  foreach(type start notify text query result reconnect summary header call lost)
    if(NOT text MATCHES "{\"type\":\"${type}\"")
      message(FATAL_ERROR "docs/monitor-json.md has no example of '${type}'")
    endif()
  endforeach()
  check_schema(examples.jsonl start)
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
