#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window's scaling under a virtual X server: for --scaling integer and
# sharp at two window sizes, a screenshot of the tuning screen is checked
# against the headless picture by hm_check_scaling (tests/window/CheckScaling.cpp):
# with integer every picture pixel shows its exact palette colour and every
# one-pixel vertical line is equally wide; with sharp the lines are equally
# wide to within one blended column and blended colours lie only along pixel
# edges. Then a resize far beyond the largest window (32767x32767, which the X
# libraries cannot present) is set back to the limit and the program goes on.
# Skipped (77) only where Xvfb is missing.
set -uo pipefail
binary="$1"
checker="$(dirname "$binary")/tests/hm_check_scaling"
for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null; then
    if [ "$tool" = Xvfb ]; then echo "Xvfb is not installed: skipped"; exit 77; fi
    echo "$tool is missing"; exit 1
  fi
done
[ -x "$checker" ] || { echo "missing $checker"; exit 1; }

source "$(dirname "$0")/window/support.sh"
end_program() {
  xdotool key --window "$1" 7
  sleep 0.3
  xdotool key --window "$1" 3 2>/dev/null  # the window may be gone before the key's release
  wait_for_end || fail "the program did not end on keys 7 and 3"
  [ "$status" -eq 0 ] || fail "exit status $status after key 3"
}

"$binary" --headless --no-settings --keys '2,snap=tuning' --snap-dir "$work" || fail "the headless run failed"
convert "$work/tuning.png" -depth 8 "rgb:$work/tuning.rgb" || fail "cannot read the headless picture"

start_xvfb 1600x1200

# mode, window size, and where the picture goes: the 4:3 area's middle 24/25;
# integer: 640x350 times (across, down), across the most that fit the area and
# down the whole number nearest 1.37 x across that fits, centred.
cases=(
  "integer 1600x1200 160 75 1280 1050"
  "integer 1000x750 180 200 640 350"
  "sharp 1000x750 20 15 960 720"
  "sharp 1600x1200 32 24 1536 1152"
)
for case in "${cases[@]}"; do
  read -r mode size x y w h <<<"$case"
  start_program --no-settings --scaling "$mode" --window-size "$size" || fail "$case: no window appeared"
  xdotool key --window "$window" 2
  checked=""
  for _ in $(seq 25); do
    sleep 0.2
    import -window "$window" "$work/shot.png" 2>/dev/null || continue
    [ "$(identify -format '%wx%h' "$work/shot.png")" = "$size" ] || fail "$case: the window is not $size"
    convert "$work/shot.png" -depth 8 "rgb:$work/shot.rgb"
    if "$checker" "$mode" "$work/tuning.rgb" "$work/shot.rgb" "${size%x*}" "${size#*x}" "$x" "$y" "$w" "$h" \
        >"$work/check.out" 2>&1; then
      checked=1
      break
    fi
  done
  [ -n "$checked" ] || fail "$case: $(tr '\n' ';' <"$work/check.out")"
  echo "PASS $case: $(tr '\n' ';' <"$work/check.out")"
  end_program "$window"
done

# A resize beyond the largest window is set back to it; the program goes on.
start_program --no-settings || fail "no window appeared for the resize"
# Once the first pictures are drawn (the same screenshot twice running): a size
# from outside that lands in the middle of a frame is drawn at once by the GL
# rasteriser, before the program can see it, and one beyond the rasteriser's
# limit crashes it.
previous=""
for _ in $(seq 50); do
  sleep 0.1
  import -window "$window" "$work/shot.png" 2>/dev/null || continue
  current="$(md5sum <"$work/shot.png")"
  [ "$current" = "$previous" ] && break
  previous="$current"
done
xdotool windowsize "$window" 32767 32767
set_back=""
for _ in $(seq 50); do
  sleep 0.1
  geometry="$(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ { print $2 }')"
  [ -n "$geometry" ] && [ "${geometry%x*}" -le 16384 ] && [ "${geometry#*x}" -le 16384 ] && { set_back=1; break; }
done
kill -0 "$program_pid" 2>/dev/null || fail "the program ended on the resize"
[ -n "$set_back" ] || fail "the window stayed at $geometry"
end_program "$window"
echo "PASS: a 32767x32767 resize was set back to $geometry"
