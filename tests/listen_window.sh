#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# `harmonimeter listen` in the real window under a virtual X server, hearing a
# capture device: SDL's disk audio driver plays the part of the microphone,
# reading a raw file of float samples (SDL_DISKAUDIOFILEIN) at the pace of a
# real device (and writing the tone output to another file). The file holds a
# 110.25 Hz tone, 3.9 cents above A2. The window must come to show the
# picture the headless host shows for the same tone read from a WAV file (the
# A string lit, "+3.9 cents", the yellow needle), and Q must end the program
# with status 0. Then, with no capture device at all, listen must say so in
# its window and wait for a key (without a display: on standard error at
# once), naming --list-inputs and --input-wav, with status 1, and --list-inputs must
# list the driver's one device. Skipped (77) only where Xvfb is missing.
set -uo pipefail
binary="$1"
for tool in Xvfb xdotool import convert compare sox; do
  if ! command -v "$tool" >/dev/null; then
    if [ "$tool" = Xvfb ]; then echo "Xvfb is not installed: skipped"; exit 77; fi
    echo "$tool is missing"; exit 1
  fi
done

source "$(dirname "$0")/window/support.sh"

# The tone: 20 s of raw 32-bit float mono at 48 kHz for the capture device
# (the format the SDL host asks for), and 2 s of the same as a WAV file.
sox -n -r 48000 -c 1 -e floating-point -b 32 -t raw "$work/tone.raw" synth 20 sawtooth 110.25 vol 0.5 ||
  fail "sox could not make the tone"
sox -n -r 48000 -c 1 -b 16 "$work/tone.wav" synth 2 sawtooth 110.25 vol 0.5 || fail "sox could not make the WAV"
"$binary" listen --headless --no-settings --input-wav "$work/tone.wav" --keys 'wait=1500,snap=listen' --snap-dir "$work" ||
  fail "the headless run failed"

# The strobe band and the history move with time: they are left out of the comparison.
moving="-fill black -draw 'rectangle 120,172 527,203' -draw 'rectangle 120,262 527,338'"
eval convert "$work/listen.png" $moving "$work/listen-still.png"

start_xvfb 1280x1024
# SDL's disk driver: the capture device reads the tone's raw file.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN="$work/tone.raw" SDL_DISKAUDIOFILE="$work/out.raw"
start_program listen --no-settings --scaling fit || fail "no window appeared"

# The window shows the headless picture once the detector has settled.
matched=""
for _ in $(seq 50); do
  sleep 0.2
  import -window "$window" "$work/shot.png" 2>/dev/null || continue
  convert "$work/shot.png" -crop 960x720+20+15 +repage -filter point -resize '640x350!' "$work/scaled.png"
  eval convert "$work/scaled.png" $moving "$work/scaled-still.png"
  differing="$(compare -metric AE "$work/listen-still.png" "$work/scaled-still.png" null: 2>&1)"
  if [ "${differing%%.*}" -le 200 ] 2>/dev/null; then matched=1; break; fi
done
[ -n "$matched" ] || fail "the window does not show the headless picture of the tone ($differing pixels differ)"
# The needle at x = 324 + RoundHalfEven(4 x 3.93) = 340, yellow; the A string's label light magenta.
pixel() { convert "$work/scaled.png" -format "%[hex:p{$1}]" info:-; }
[ "$(pixel 340,215)" = "FFFF55" ] || fail "no yellow needle at x 340 (found $(pixel 340,215))"
[ "$(pixel 336,215)" = "000000" ] || fail "the needle is wider than it should be"
convert "$work/scaled.png" -crop 144x14+24+112 +repage -format '%c' histogram:info:- | grep -q FF55FF ||
  fail "the A string (row 9) is not lit in light magenta"

# A key of the listening screen's table through the window's keyboard: S
# shows the strobe only, so the needle goes.
xdotool key --window "$window" s
gone=""
for _ in $(seq 25); do
  sleep 0.2
  import -window "$window" "$work/shot.png" 2>/dev/null || continue
  convert "$work/shot.png" -crop 960x720+20+15 +repage -filter point -resize '640x350!' "$work/scaled.png"
  [ "$(pixel 340,215)" = "000000" ] && { gone=1; break; }
done
[ -n "$gone" ] || fail "S did not take the needle away"

xdotool key --window "$window" q 2>/dev/null  # the window may be gone before the key's release
wait_for_end || fail "the program did not end on Q"
[ "$status" -eq 0 ] || fail "exit status $status after Q"

# No capture device, in the window: the window says so in light red and waits
# for a key; then status 1, the same message on standard error.
SDL_DISKAUDIOFILEIN="$work/missing.raw" start_program listen --no-settings --scaling fit ||
  fail "no window appeared without a capture device"
said=""
for _ in $(seq 50); do
  sleep 0.2
  import -window "$window" "$work/shot.png" 2>/dev/null || continue
  convert "$work/shot.png" -crop 960x720+20+15 +repage -filter point -resize '640x350!' "$work/scaled.png"
  convert "$work/scaled.png" -crop 640x150+0+190 +repage -format '%c' histogram:info:- | grep -q FF5555 && { said=1; break; }
done
[ -n "$said" ] || fail "the window does not say that there is no capture device"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended before a key was pressed"
xdotool key --window "$window" space 2>/dev/null  # the window may be gone before the key's release
wait_for_end || fail "the program did not end on a key"
[ "$status" -eq 1 ] || fail "status $status without a capture device"
grep -q -- "--list-inputs" "$work/program.err" && grep -q -- "--input-wav" "$work/program.err" ||
  fail "the message does not name --list-inputs and --input-wav"
# No capture device and no display: the message on standard error at once, status 1.
env -u DISPLAY SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN="$work/missing.raw" SDL_DISKAUDIOFILE="$work/out.raw" \
  timeout 20 "$binary" listen --no-settings >"$work/program.out" 2>"$work/program.err"
status=$?
[ "$status" -eq 1 ] || fail "status $status without a capture device or a display"
grep -q -- "--list-inputs" "$work/program.err" || fail "without a display the message is not on standard error"
# --list-inputs: the disk driver's one capture device, then the end, no window.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$binary" listen --no-settings --list-inputs >"$work/program.out" 2>"$work/program.err"
status=$?
[ "$status" -eq 0 ] || fail "listen --list-inputs ended with status $status"
[ "$(wc -l <"$work/program.out")" -eq 1 ] || fail "listen --list-inputs did not print the one device: $(cat "$work/program.out")"
echo "PASS: the window reads the captured tone as the headless host reads the file ($differing pixels differ)"
