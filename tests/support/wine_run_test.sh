#!/usr/bin/env bash
# wine-run leaves nothing holding a program's output once the program has ended: ctest takes a
# test as finished only when its output is closed by all.
#   wine_run_test.sh EMULATOR PREFIX PROGRAM [ARGS...]
# EMULATOR is the project's wine-run, PREFIX a Wine prefix for this test only (its session is
# ended first, so the run has to start one), PROGRAM a Windows program that opens a window.
set -euo pipefail
emulator=$1
prefix=$2
shift 2
export WINEPREFIX=$prefix

work=$(mktemp -d)
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

holders() {  # the processes that have file $1 open, one "PID COMMAND" a line
  local fd pid
  # At once: an old session would end a second or two after the program.
  for fd in $(find /proc/[0-9]*/fd -maxdepth 1 -lname "$1" 2>/dev/null); do
    pid=${fd#/proc/}
    pid=${pid%%/*}
    echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done | sort -u
}

# Runs the program under the emulator with its output to a file, named after the step, and
# fails when anything still holds that file open once the program has ended.
run() {
  local step=$1
  shift
  local out="$work/$step.out" held
  "$emulator" "$@" >"$out" 2>&1 || { cat "$out"; echo "FAIL ($step): the program failed"; exit 1; }
  held=$(holders "$out")
  if [ -n "$held" ]; then
    echo "FAIL ($step): the program has ended, but its output is still held open by:"
    echo "$held"
    exit 1
  fi
  echo "ok ($step)"
}

wineserver -k >/dev/null 2>&1 || true  # no session: the first run starts it
run first "$@"
# Wine closes a desktop about a second after its last program with a window has ended; the
# next program with a window would then start the desktop's process again.
sleep 2
run later "$@"
