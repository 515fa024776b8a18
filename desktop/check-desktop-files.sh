#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The desktop files as the build made them: the desktop entry and the metainfo
# pass their validators, the manual page renders without warnings and names
# every option the program takes, bash completion offers every option, the
# icons have their sizes with a transparent background, the screenshot the
# metainfo names is in the repository at its stated size, and --version names
# the licence.
# Usage: check-desktop-files.sh BINARY BUILD_DESKTOP_DIR
set -uo pipefail
binary="$1"
out="$2"
source_dir="$(cd "$(dirname "$0")" && pwd)"
app_id=io.github.harmonimeter.Harmonimeter
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in desktop-file-validate appstreamcli man identify convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
completion_library=/usr/share/bash-completion/bash_completion
[ -f "$completion_library" ] || { echo "FAIL: bash-completion is missing"; exit 1; }

for entry in "$app_id" "$app_id.Listen"; do
  report="$(desktop-file-validate "$out/$entry.desktop" 2>&1)" || fail "desktop-file-validate $entry: $report"
  [ -z "$report" ] || fail "desktop-file-validate says of $entry: $report"
done
# What each entry and action starts: the tuner, the listener, equal temperament.
desktop_exec() {  # desktop_exec FILE GROUP: the group's Exec line
  sed -n "/^\[$2\]\$/,/^\[/s/^Exec=//p" "$1"
}
[ "$(desktop_exec "$out/$app_id.desktop" 'Desktop Entry')" = harmonimeter ] || fail "the main entry does not run harmonimeter"
[ "$(desktop_exec "$out/$app_id.Listen.desktop" 'Desktop Entry')" = "harmonimeter listen" ] ||
  fail "the listening entry does not run harmonimeter listen"
[ "$(desktop_exec "$out/$app_id.desktop" 'Desktop Action listen')" = "harmonimeter listen" ] ||
  fail "the main entry has no listening action"
[ "$(desktop_exec "$out/$app_id.desktop" 'Desktop Action equal')" = "harmonimeter --pitch equal" ] ||
  fail "the main entry has no equal-temperament action"
for entry in "$app_id" "$app_id.Listen"; do
  grep -qx "<launchable type=\"desktop-id\">$entry.desktop</launchable>" <(sed 's/^ *//' "$out/$app_id.metainfo.xml") ||
    fail "the metainfo does not launch $entry.desktop"
done
report="$(appstreamcli validate --no-net "$out/$app_id.metainfo.xml" 2>&1)" || fail "appstreamcli validate: $report"

warnings="$(MANWIDTH=80 man --warnings -l "$out/harmonimeter.1" 2>&1 >/dev/null)"
[ -z "$warnings" ] || fail "man reports: $warnings"

# Every long option of the program and of its subcommands, as --help lists them.
options_of() { "$binary" "$@" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }
manual="$(sed 's/\\-/-/g' "$out/harmonimeter.1")"
for subcommand in "" draw play tones listen; do
  for option in $(options_of $subcommand); do
    grep -q -- "$option" <<<"$manual" || fail "the manual page does not name ${subcommand:-harmonimeter} $option"
  done
done

# What the completion offers after "harmonimeter [SUBCOMMAND] --".
offered() {
  bash -c 'source "$1"; source "$2"; shift 2
           COMP_WORDS=(harmonimeter "$@" --); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
           COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
           _harmonimeter harmonimeter -- "${COMP_WORDS[COMP_CWORD - 1]}"; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$completion_library" "$source_dir/harmonimeter.bash" "$@"
}
for subcommand in "" draw play tones listen; do
  offer="$(offered $subcommand)"
  for option in $(options_of $subcommand); do
    grep -qx -- "$option" <<<"$offer" || fail "completion after '${subcommand:-harmonimeter} --' lacks $option"
  done
done
grep -qx draw <<<"$(bash -c 'source "$1"; source "$2"; COMP_WORDS=(harmonimeter d); COMP_CWORD=1
  COMP_LINE="harmonimeter d"; COMP_POINT=14; _harmonimeter harmonimeter d harmonimeter; printf "%s\n" "${COMPREPLY[@]}"' \
  _ "$completion_library" "$source_dir/harmonimeter.bash")" || fail "completion of 'harmonimeter d' lacks draw"

for size in 16 24 32 48 64 128 256; do
  icon="$out/icons/${size}x${size}/$app_id.png"
  [ -f "$icon" ] || { fail "no ${size}x${size} icon"; continue; }
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not ${size}x${size}"
  # A corner is outside the disc: transparent; the middle is the guitar's neck: opaque.
  [ "$(convert "$icon" -format '%[fx:p{0,0}.a]' info:-)" = 0 ] || fail "$icon: the corner is not transparent"
  [ "$(convert "$icon" -format "%[fx:p{$((size / 2)),$((size * 3 / 4))}.a]" info:-)" = 1 ] ||
    fail "$icon: the middle is not opaque"
done

screenshot="$source_dir/screenshot-tuning.png"
[ -f "$screenshot" ] || fail "the screenshot $screenshot is missing"
stated="$(grep -o 'width="[0-9]*"' "$out/$app_id.metainfo.xml" | tr -dc 0-9)x"
stated+="$(grep -o 'height="[0-9]*"' "$out/$app_id.metainfo.xml" | tr -dc 0-9)"
[ "$(identify -format '%wx%h' "$screenshot" 2>/dev/null)" = "$stated" ] ||
  fail "the screenshot is not the ${stated} the metainfo states"

version="$("$binary" --version)"
[ "$(head -1 <<<"$version")" = "harmonimeter $(grep -o 'harmonimeter [0-9.]*"' "$out/harmonimeter.1" | tr -dc '0-9.')" ] ||
  fail "--version's first line is '$(head -1 <<<"$version")', not the manual page's version"
grep -qx 'License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>' <<<"$version" ||
  fail "--version does not name the licence"

[ "$failures" -eq 0 ] || exit 1
echo "PASS: desktop entry, metainfo, manual page, completion, icons, screenshot and --version"
