#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window as a desktop sees it, under a virtual X server: its class is the
# desktop entry's StartupWMClass (so the desktop ties the window to the entry
# and its icon) and it carries the program's icon. Skipped (77) only where
# Xvfb is missing.
# Usage: check-window.sh BINARY BUILD_DESKTOP_DIR
set -uo pipefail
binary="$1"
out="$2"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
for tool in xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

source "$(dirname "$0")/../tests/window/support.sh"

start_xvfb 1280x1024

start_program || fail "no window appeared"

expected="$(sed -n 's/^StartupWMClass=//p' "$out/io.github.harmonimeter.Harmonimeter.desktop")"
class="$(xprop -id "$window" WM_CLASS)"
[ "$class" = "WM_CLASS(STRING) = \"$expected\", \"$expected\"" ] ||
  fail "the window's class is '$class', the desktop entry's StartupWMClass '$expected'"
# The icon is set just after the window is made: wait for it (up to 10 s).
icon=""
for _ in $(seq 100); do
  icon="$(xprop -id "$window" _NET_WM_ICON | head -2)"
  grep -q 'Icon (64 x 64)' <<<"$icon" && break
  sleep 0.1
done
grep -q 'Icon (64 x 64)' <<<"$icon" || fail "the window has no 64x64 icon: $icon"

xdotool key --window "$window" 3 2>/dev/null  # the window may be gone before the key's release
wait_for_end || fail "the program did not end on key 3"
[ "$status" -eq 0 ] || fail "exit status $status after key 3"
echo "PASS: the window's class is $expected and it carries a 64x64 icon"
