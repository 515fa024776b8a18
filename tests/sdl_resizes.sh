#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real window under a virtual X server, resized from outside again and
# again to 32767x32767 (beyond what the display libraries can present) and back
# to 1000x750: ten rounds each with 0.05, 0.2 and 0.5 s between the resizes, in
# one run of the program. It must live through them all and then show the
# picture the headless host snaps for the same keys. Skipped (77) only where
# Xvfb is missing.
set -uo pipefail
binary="$1"
for tool in Xvfb xdotool import convert compare; do
  if ! command -v "$tool" >/dev/null; then
    if [ "$tool" = Xvfb ]; then echo "Xvfb is not installed: skipped"; exit 77; fi
    echo "$tool is missing"; exit 1
  fi
done

source "$(dirname "$0")/window/support.sh"

"$binary" --headless --keys '2,snap=tuning' --snap-dir "$work" || fail "the headless run failed"
start_xvfb 1280x1024
start_program --scaling fit || fail "no window appeared"

for gap in 0.05 0.2 0.5; do
  for round in $(seq 10); do
    xdotool windowsize "$window" 32767 32767 2>/dev/null
    sleep "$gap"
    xdotool windowsize "$window" 1000 750 2>/dev/null
    sleep "$gap"
    kill -0 "$program_pid" 2>/dev/null || { wait "$program_pid"; fail "the program ended (status $?) in round $round of resizes $gap s apart"; }
  done
done

# Back at 1000x750 and on the tuning screen, the window shows the picture.
xdotool windowsize "$window" 1000 750
xdotool key --window "$window" 2
matched=""
for _ in $(seq 50); do
  sleep 0.2
  import -window "$window" "$work/shot.png" 2>/dev/null || continue
  [ "$(identify -format '%wx%h' "$work/shot.png")" = "1000x750" ] || continue
  convert "$work/shot.png" -crop 960x720+20+15 +repage -filter point -resize '640x350!' "$work/scaled.png"
  differing="$(compare -metric AE "$work/tuning.png" "$work/scaled.png" null: 2>&1)"
  if [ "${differing%%.*}" -le 200 ] 2>/dev/null; then matched=1; break; fi
done
[ -n "$matched" ] || fail "after the resizes the window does not show the headless picture (${differing:-no screenshot} pixels differ)"

xdotool key --window "$window" 7
sleep 0.3
xdotool key --window "$window" 3 2>/dev/null  # the window may be gone before the key's release
wait_for_end || fail "the program did not end on keys 7 and 3"
[ "$status" -eq 0 ] || fail "exit status $status after key 3"
echo "PASS: 30 rounds of 32767x32767 resizes, then the right picture"
