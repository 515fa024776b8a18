#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package, installed: builds it (tools/package.sh), checks it with
# lintian (no errors), installs it with apt-get, runs the installed program
# (--version, a headless session into a WAV file, tones, the listener hearing
# that file), renders the installed manual
# page without warnings, validates the installed desktop entries and metainfo,
# and purges the package again, also when a check fails. Needs root; replaces
# an installed harmonimeter package. Set HM_BUILD_DIR as for tools/package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "tools/package-test.sh installs a package: run it as root" >&2
  exit 1
fi
source tools/deps.sh
hm_install_missing_packages "${HM_BUILD_PACKAGES[@]}" dpkg-dev lintian desktop-file-utils appstream man-db sox

work="$(mktemp -d)"
installed=""
cleanup() {
  [ -n "$installed" ] && DEBIAN_FRONTEND=noninteractive apt-get purge -y -q harmonimeter >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...: runs the command, reports it
  local what="$1"
  shift
  if "$@" >"$work/out" 2>&1; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    sed 's/^/  /' "$work/out"
    failures=$((failures + 1))
  fi
}

echo "=== the Debian package ==="
bash tools/package.sh >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
package="$(tail -1 "$work/package.log")"
echo "--- lintian $package"
lintian --fail-on error "$package"

echo "--- apt-get install $package"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$(realpath "$package")" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; exit 1; }

app_id=io.github.harmonimeter.Harmonimeter
version_is_named() {
  local text
  text="$(/usr/bin/harmonimeter --version)"
  head -1 <<<"$text" | grep -qx 'harmonimeter [0-9][0-9.]*' &&
    grep -q '^License GPLv2+' <<<"$text"
}
headless_session_sounds() {
  /usr/bin/harmonimeter --headless --keys 2,1,7,3 --wav "$work/e.wav" &&
    [ "$(soxi -t "$work/e.wav")" = wav ] &&
    awk -v s="$(soxi -D "$work/e.wav")" 'BEGIN { exit !(s >= 1) }'
}
listener_hears_the_tone() {
  # The installed listener, hearing the installed tuner's high E (played an
  # octave up, as E5, at the program's own 660.310 Hz), reads that pitch.
  /usr/bin/harmonimeter --headless --keys 2,1,7,3 --wav "$work/tone.wav" &&
    /usr/bin/harmonimeter listen --headless --no-settings --print --input-wav "$work/tone.wav" >"$work/heard.txt" &&
    awk '$3 != "-" { read++; if ($3 == "E5" && $2 > 660.30 && $2 < 660.32) right++ }
      END { exit !(read >= 100 && right == read) }' "$work/heard.txt"
}
sdl_module_loads() {
  # Without a display the window host is still loaded from its module: it is
  # the window that cannot open (run-time error 5), not the module that is missing.
  local errors
  errors="$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy /usr/bin/harmonimeter </dev/null 2>&1 >/dev/null)" || true
  grep -q 'no window can be opened' <<<"$errors" || { echo "$errors"; return 1; }
}
tones_are_listed() {
  local text
  text="$(/usr/bin/harmonimeter tones --no-settings)"
  grep -q '^# ' <<<"$text" && grep -qx '4 D3 293.665 297.033 +19.74' <<<"$text"
}
description_tells_both_halves() {
  local text
  text="$(dpkg-query -W -f='${Description}' harmonimeter)"
  grep -q 'reference-tone tuner' <<<"$text" && grep -q 'listening tuner' <<<"$text" &&
    grep -q 'held until the next key\. The choices' <<<"$text"
}
man_page_renders_cleanly() {
  local warnings
  warnings="$(MANWIDTH=80 man --warnings -l /usr/share/man/man1/harmonimeter.1.gz 2>&1 >/dev/null)"
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
  MANWIDTH=80 man -l /usr/share/man/man1/harmonimeter.1.gz | grep -q 'EXIT STATUS'
}
icons_installed() {
  local size
  for size in 16 24 32 48 64 128 256; do
    [ -f "/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" ] || { echo "no ${size}x${size} icon"; return 1; }
  done
}
check "/usr/bin/harmonimeter --version names the version and the licence" version_is_named
check "a headless session writes the high E as a WAV file of at least a second" headless_session_sounds
check "/usr/bin/harmonimeter tones lists the reference tones" tones_are_listed
check "the installed listener reads the installed tuner's high E at its own 660.31 Hz" listener_hears_the_tone
check "the installed program loads its SDL module" sdl_module_loads
check "the package's description tells of both halves, whole" description_tells_both_halves
check "the installed manual page renders without warnings" man_page_renders_cleanly
check "desktop-file-validate accepts the installed desktop entry" \
  desktop-file-validate "/usr/share/applications/$app_id.desktop"
check "desktop-file-validate accepts the installed listening tuner's desktop entry" \
  desktop-file-validate "/usr/share/applications/$app_id.Listen.desktop"
check "appstreamcli validate --no-net accepts the installed metainfo" \
  appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
check "the icons are installed in the hicolor theme" icons_installed
check "bash completion is installed" test -f /usr/share/bash-completion/completions/harmonimeter
check "the README the About screen points to is installed" test -f /usr/share/doc/harmonimeter/README.md

echo "--- apt-get purge harmonimeter"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q harmonimeter >/dev/null
installed=""
check "the purge leaves no /usr/bin/harmonimeter" test ! -e /usr/bin/harmonimeter
[ "$failures" -eq 0 ] || { echo "package test: $failures check(s) failed"; exit 1; }
echo "package test: all checks passed"
