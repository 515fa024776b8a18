# SPDX-License-Identifier: GPL-2.0-or-later
# What every real-window check shares, sourced by them: a work folder removed
# at the end with the program and the X server, a fail that shows the program's
# standard error, and a virtual X server on a free display number.

work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/program.err" ] && sed 's/^/  program: /' "$work/program.err"; exit 1; }

# start_xvfb WxH: the X server, DISPLAY pointing at it, SDL's silent audio driver.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  export SDL_AUDIODRIVER=dummy
}
