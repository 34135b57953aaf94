#!/usr/bin/env bash
# Runs a Windows test program of the viewer under Wine on an X server of its own, and answers
# its screenshot requests.
#   run_with_display.sh EMULATOR PREFIX PROGRAM [ARGS...]
# EMULATOR is the project's wine-run, PREFIX a Wine prefix for the viewer's tests only: its
# windows go to a virtual desktop of the X server's size, and no other test's Wine processes
# share its server. The X server picks a free display number itself (-displayfd), so runs in
# parallel, of this tree or another, never take the same one.
# A request is the file shot.request ("X Y WIDTH HEIGHT") in the working folder; the answer is
# viewer.png and shot.ppm of that part of the screen, then the file shot.done.
set -euo pipefail
emulator=$1
prefix=$2
shift 2
readonly size=1280x800

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "run_with_display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

export WINEPREFIX=$prefix
# The prefix is made once, with its desktop, under a lock (ctest may start several of these).
(
  flock 9
  if [ ! -f "$prefix/.viewer-desktop" ]; then
    "$emulator" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    "$emulator" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$size" /f \
      >/dev/null 2>&1
    # The session that the emulator started ends here (it would stay), saving the registry;
    # the program's run below starts one that has the desktop.
    WINEPREFIX=$prefix wineserver -k
    touch "$prefix/.viewer-desktop"
  fi
) 9>"$prefix.setup.lock"

export NORLEN_VIEWER_SCREENSHOTS=1
"$emulator" "$@" &
test_pid=$!
while kill -0 "$test_pid" 2>/dev/null; do
  if [ -f shot.request ]; then
    read -r x y w h <shot.request || true
    rm -f shot.request
    xwd -root -silent >"$work/shot.xwd"
    convert "$work/shot.xwd" -crop "${w}x${h}+${x}+${y}" +repage -strip viewer.png
    convert viewer.png -depth 8 shot.ppm
    touch shot.done
  fi
  sleep 0.1
done
wait "$test_pid"
