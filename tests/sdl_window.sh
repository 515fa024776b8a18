#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real window under a virtual X server: start the SDL host (stretching the
# picture, --scaling fit; the other scalings are checked by sdl_scaling.sh),
# choose the tuning screen with a key sent by xdotool, take a screenshot of the
# window and check that it shows the picture the headless host snaps for the
# same keys, scaled, in the exact palette colours. Key 1 then lights string 1 while its
# note sounds. Then end the program with keys 7 and 3 and check its exit status. Skipped (77) only where Xvfb is missing.
set -uo pipefail
binary="$1"
for tool in Xvfb xdotool import convert compare; do
  if ! command -v "$tool" >/dev/null; then
    if [ "$tool" = Xvfb ]; then echo "Xvfb is not installed: skipped"; exit 77; fi
    echo "$tool is missing"; exit 1
  fi
done

source "$(dirname "$0")/window/support.sh"

# The headless picture of the same run.
"$binary" --headless --keys '2,snap=tuning' --snap-dir "$work" || fail "the headless run failed"

# A virtual X server on a free display number.
start_xvfb 1280x1024

start_program --scaling fit || fail "no window appeared"
xdotool key --window "$window" 2

# The screenshot, once it shows the tuning screen (the window draws on its own time).
matched=""
for _ in $(seq 50); do
  sleep 0.2
  import -window "$window" "$work/shot.png" 2>/dev/null || continue
  size="$(identify -format '%wx%h' "$work/shot.png")"
  [ "$size" = "1000x750" ] || fail "the window is $size, not 1000x750 (4:3)"
  # The picture fills the middle 960x720 (4:3); the border colour (black) is around it.
  convert "$work/shot.png" -crop 960x720+20+15 +repage -filter point -resize '640x350!' "$work/scaled.png"
  differing="$(compare -metric AE "$work/tuning.png" "$work/scaled.png" null: 2>&1)"
  if [ "${differing%%.*}" -le 200 ] 2>/dev/null; then matched=1; break; fi
done
[ -n "$matched" ] || fail "the window does not show the headless picture ($differing pixels differ)"

# The margin shows the border colour, black.
for corner in 0,0 999,0 0,749 999,749 10,375 500,7; do
  [ "$(convert "$work/shot.png" -format "%[hex:p{$corner}]" info:-)" = "000000" ] || fail "the border at $corner is not black"
done

# Every colour in the window is one the headless picture has: exact palette colours.
convert "$work/tuning.png" -format '%c' histogram:info:- | grep -o '#[0-9A-F]\{6\}' | sort -u >"$work/snap.colours"
convert "$work/shot.png" -format '%c' histogram:info:- | grep -o '#[0-9A-F]\{6\}' | sort -u >"$work/shot.colours"
extra="$(comm -13 "$work/snap.colours" "$work/shot.colours")"
[ -z "$extra" ] || fail "the window shows colours the picture does not have: $extra"

# Key 1 lights string 1 while its note sounds (through SDL's dummy audio driver),
# then it is yellow again. Only the order is checked here; the note's length in
# ticks is checked in virtual time by the unit tests.
string_colour() {
  import -window "$window" "$work/shot.png" 2>/dev/null || return
  convert "$work/shot.png" -crop 960x720+20+15 +repage -filter point -resize '640x350!' \
    -format '%[hex:p{110,200}]' info:- 2>/dev/null
}
# True once string 1 shows colour $1, within $2 tenths of a second.
await_string_colour() {
  for _ in $(seq "$2"); do
    [ "$(string_colour)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
xdotool key --window "$window" 1
await_string_colour FF55FF 50 || fail "key 1 did not light string 1 in light magenta"
await_string_colour FFFF55 100 || fail "string 1 did not turn yellow again after its note"

xdotool key --window "$window" 7
sleep 0.3
xdotool key --window "$window" 3 2>/dev/null  # the window may be gone before the key's release
wait_for_end || fail "the program did not end on keys 7 and 3"
[ "$status" -eq 0 ] || fail "exit status $status after key 3"

# The border colour around the picture: the background set to blue by "color",
# the picture filled white; the margin shows blue, the picture white.
start_program draw --window 'color 15 1' 'macro BM0,0 P15,15' || fail "no window appeared for draw --window"
bordered=""
for _ in $(seq 50); do
  sleep 0.1
  import -window "$window" "$work/border.png" 2>/dev/null || continue
  [ "$(convert "$work/border.png" -format '%[hex:p{5,5}]' info:-)" = "0000AA" ] || continue
  [ "$(convert "$work/border.png" -format '%[hex:p{25,20}]' info:-)" = "FFFFFF" ] || continue
  [ "$(convert "$work/border.png" -format '%[hex:p{975,730}]' info:-)" = "FFFFFF" ] || continue
  [ "$(convert "$work/border.png" -format '%[hex:p{990,740}]' info:-)" = "0000AA" ] && { bordered=1; break; }
done
[ -n "$bordered" ] || fail "the window does not show the blue border around the white picture"
xdotool key --window "$window" space 2>/dev/null  # the window may be gone before the key's release
wait_for_end || fail "draw --window did not end on a key"
[ "$status" -eq 0 ] || fail "draw --window ended with status $status"
echo "PASS: the window shows the headless picture ($differing pixels differ) and ends with status 0"
