#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Signals to the SDL host under a virtual X server: SIGINT, SIGTERM and SIGHUP,
# sent while a note sounds on the tuning screen, end the program as closing the
# window does, with status 128 + the signal's number, the window gone and no
# message of a fault. Skipped (77) only where Xvfb is missing.
set -uo pipefail
binary="$1"
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    if [ "$tool" = Xvfb ]; then echo "Xvfb is not installed: skipped"; exit 77; fi
    echo "$tool is missing"; exit 1
  fi
done
source "$(dirname "$0")/window/support.sh"
start_xvfb 1280x1024

for signal in INT TERM HUP; do
  start_program --no-settings --hold || fail "no window appeared"
  xdotool key --window "$window" 2
  sleep 0.3
  xdotool key --window "$window" 1  # held: the note sounds until the signal
  sleep 0.3
  kill -"$signal" "$program_pid"
  wait_for_end || fail "SIG$signal did not end the program"
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] || fail "SIG$signal: exit status $status, not $expected"
  [ -s "$work/program.err" ] && fail "SIG$signal: the program wrote to stderr"
  echo "PASS: SIG$signal ends the program with status $status"
done
