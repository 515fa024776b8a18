#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# CPU used by the SDL host under a virtual X server with SDL's dummy audio driver
# (which runs the audio callback at the device's pace), beside the floor: a
# minimal SDL2 program (bench/minimal/MinimalSdlProgram.cpp: a 1000x750 window,
# a 640x350 streaming texture, a 48 kHz device of 512 frames writing silence,
# asleep in SDL_WaitEvent). Both run at once on the same server, idle for the
# same seconds: the tuner at its main menu's prompt. Then the tuner alone while
# a note plays on the tuning screen. CPU is the sum over every thread of the
# time on a CPU (/proc/PID/task/*/schedstat, in ns); wake-ups are the context
# switches of the tuner's program thread ("hm-program").
# Usage: bench/sdl_host_cpu.sh build/harmonimeter [SECONDS]
set -euo pipefail
binary="${1:-build/harmonimeter}"
seconds="${2:-20}"
minimal="$(dirname "$binary")/bench/hm_minimal_sdl"
[ -x "$minimal" ] || { echo "missing $minimal (build the benchmarks)"; exit 1; }
work="$(mktemp -d)"
program="" floor="" xvfb=""
trap 'kill $program $floor $xvfb 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 2560x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")" SDL_AUDIODRIVER=dummy
"$binary" --no-settings 2>/dev/null &
program=$!
"$minimal" 2>/dev/null &
floor=$!
window=""
for _ in $(seq 100); do
  window="$(xdotool search --pid "$program" --name '^Harmonimeter 2.1$' 2>/dev/null | head -1)" && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the tuner's window did not appear"; exit 1; }
for _ in $(seq 100); do xdotool search --pid "$floor" --name '^Minimal SDL program$' >/dev/null 2>&1 && break; sleep 0.1; done

cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'; }
program_thread() {
  local task
  for task in /proc/"$program"/task/*; do
    [ "$(cat "$task/comm")" = hm-program ] && { echo "$task"; return 0; }
  done
  return 0
}
switches() { [ -n "$1" ] && awk '/ctxt_switches/ { sum += $2 } END { print sum }' "$1/status" || echo 0; }
report() {  # label before-ns after-ns seconds
  awk -v l="$1" -v a="$2" -v b="$3" -v s="$4" \
    'BEGIN { printf "%-44s %6.3f %% of one core\n", l, (b - a) / 1e7 / s }'
}

sleep 2
thread="$(program_thread)"
p0="$(cpu_ns "$program")" f0="$(cpu_ns "$floor")" w0="$(switches "$thread")"
sleep "$seconds"
p1="$(cpu_ns "$program")" f1="$(cpu_ns "$floor")" w1="$(switches "$thread")"
echo "idle for $seconds s, both at once:"
report "  minimal SDL2 program (512-frame device):" "$f0" "$f1" "$seconds"
report "  the tuner at its main menu's prompt:" "$p0" "$p1" "$seconds"
if [ -n "$thread" ]; then
  echo "  the tuner's program thread: $((w1 - w0)) wake-ups"
else
  echo "  the tuner's program thread: not found (no thread named hm-program)"
fi

kill "$floor"; floor=""
xdotool key --window "$window" 2
sleep 0.5
xdotool key --window "$window" 1
sleep 0.1
p0="$(cpu_ns "$program")"
sleep 3
p1="$(cpu_ns "$program")"
report "the tuner while a note plays (3 s):" "$p0" "$p1" 3
xdotool key --window "$window" 7 && sleep 0.3 && xdotool key --window "$window" 3
