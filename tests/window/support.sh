# SPDX-License-Identifier: GPL-2.0-or-later
# What every real-window check shares, sourced by them: a work folder removed
# at the end with the program and the X server, a fail that shows the program's
# standard error, a virtual X server on a free display number, X tools that
# give up after a while instead of waiting for ever on a window that went, and
# the program's window found and its end waited for.

work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
# stop_process PID: asked to end, then made to after five seconds.
stop_process() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null
}
cleanup() {
  [ -n "$program_pid" ] && stop_process "$program_pid"
  [ -n "$xvfb_pid" ] && stop_process "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/program.err" ] && sed 's/^/  program: /' "$work/program.err"
  [ -s "$work/xvfb.err" ] && sed 's/^/  X server: /' "$work/xvfb.err"
  exit 1
}

xdotool() { timeout 20 xdotool "$@"; }
import() { timeout 20 import "$@"; }

# start_xvfb WxH: the X server, DISPLAY pointing at it, SDL's silent audio driver.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >/dev/null 2>"$work/xvfb.err" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  export SDL_AUDIODRIVER=dummy
  # The display number is written once the server listens; wait until it
  # answers a client, so that the program's first connection does not fail.
  for _ in $(seq 100); do timeout 5 xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "Xvfb on $DISPLAY does not answer"
}

# The window of the program just started (by its process id), once it has appeared (within 10 s).
find_window() {
  local found=""
  for _ in $(seq 100); do
    found="$(xdotool search --pid "$program_pid" --name '^Harmonimeter 2.1$' 2>/dev/null | head -1)"
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}
# Waits (up to 10 s) for the program to end; its exit status goes into $status.
wait_for_end() {
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program_pid" 2>/dev/null && return 1
  wait "$program_pid"
  status=$?
  program_pid=""
}

# start_program ARGS...: "$binary" ARGS in the background (its output in the
# work folder) and its window in $window. The X server starts afresh whenever
# its last client leaves (the window search, a program that ended) and turns
# away a client that connects meanwhile (SDL then finds only its offscreen
# driver and the program says it has no display): that is given one more try,
# said on standard output. (With -noreset the server is kept as it is, but then
# typed digits stopped reaching a window opened after others had closed.)
start_program() {
  local attempt
  for attempt in 1 2; do
    "$binary" "$@" >"$work/program.out" 2>"$work/program.err" &
    program_pid=$!
    if window="$(find_window)"; then return 0; fi
    grep -q 'no display to show a window on' "$work/program.err" || return 1
    wait "$program_pid" 2>/dev/null
    program_pid=""
    echo "NOTE: the X server turned the program away (try $attempt); once more"
  done
  return 1
}
