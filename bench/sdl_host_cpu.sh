#!/usr/bin/env bash
# CPU used by the SDL host under a virtual X server with SDL's dummy audio driver
# (which runs the audio callback at the device's pace): over 10 s idle at the main
# menu's prompt, and over 3 s while a note plays on the tuning screen.
# Usage: bench/sdl_host_cpu.sh build/harmonimeter
set -euo pipefail
binary="${1:-build/harmonimeter}"
work="$(mktemp -d)"
trap 'kill $program $xvfb 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")" SDL_AUDIODRIVER=dummy
"$binary" 2>/dev/null &
program=$!
for _ in $(seq 100); do
  window="$(xdotool search --name '^Harmonimeter 2.1$' 2>/dev/null | head -1)" && [ -n "$window" ] && break
  sleep 0.1
done
hz="$(getconf CLK_TCK)"
cpu() { awk '{print $14 + $15}' "/proc/$program/stat"; }  # user + system, in clock ticks
measure() {  # seconds label
  local before after
  before="$(cpu)"; sleep "$1"; after="$(cpu)"
  awk -v t="$((after - before))" -v hz="$hz" -v s="$1" -v l="$2" \
    'BEGIN { printf "%-28s %6.2f %% of one core (%.2f s CPU in %d s)\n", l, 100 * t / hz / s, t / hz, s }'
}
sleep 1
measure 10 "idle at the main prompt:"
xdotool key --window "$window" 2
sleep 0.5
xdotool key --window "$window" 1
sleep 0.1
measure 3 "while a note plays:"
xdotool key --window "$window" 7 && sleep 0.3 && xdotool key --window "$window" 3
