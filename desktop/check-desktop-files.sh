#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The desktop files as the build made them: the desktop entry and the metainfo
# pass their validators, the manual page renders without warnings, each
# subcommand's --help, its section and synopsis in the manual page and bash
# completion name every option it takes and completion offers none it refuses, the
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

# Options, per subcommand ("" is the tuner itself): what the program really
# accepts, what its --help lists, what its section of the manual page and its
# synopsis name, and what bash completion offers after "harmonimeter SUB --".
subcommands=("" draw play tones listen)
name_of() { echo "${1:-harmonimeter}"; }
# The options --help lists in its options block (the first long name of each
# entry), not those its text merely mentions.
help_lists() { "$binary" "$@" --help | sed -n 's/^  \(-[a-zA-Z],\)\{0,1\}\(--[a-z][a-z0-9-]*\).*/\2/p' | sort -u; }
# What completion offers after "harmonimeter [SUBCOMMAND] --".
offered() {
  bash -c 'source "$1"; source "$2"; shift 2
           COMP_WORDS=(harmonimeter "$@" --); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
           COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
           _harmonimeter harmonimeter -- "${COMP_WORDS[COMP_CWORD - 1]}"; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$completion_library" "$source_dir/harmonimeter.bash" "$@" | sort -u
}
manual="$(sed 's/\\-/-/g' "$out/harmonimeter.1")"
# A subcommand's section of the manual page: the tuner's is OPTIONS, a
# subcommand's its .SS under SUBCOMMANDS, up to the next heading.
man_section() {
  if [ -z "$1" ]; then
    awk '/^\.SH/ { on = ($0 ~ /^\.SH OPTIONS/) } on' <<<"$manual"
  else
    awk -v sub_="$1" '/^\.S[SH]/ { on = ($0 ~ ("^\\.SS \"" sub_ " ")) } on' <<<"$manual"
  fi
}
# Its synopsis: the .SY blocks whose first word after the program is the
# subcommand (for the tuner: the first block).
man_synopsis() {
  awk -v sub_="$1" '/^\.SY/ { n++; getline; on = (sub_ == "" ? n == 1 : $0 == ".B " sub_) }
                    /^\.YS/ { on = 0 } on' <<<"$manual"
}
names() { grep -qE -- "(^|[^a-z0-9-])$2([^a-z0-9-]|\$)" <<<"$1"; }
# Every option named anywhere: in any --help, in the manual page or in the completion.
candidates="$( { for sub in "${subcommands[@]}"; do help_lists $sub; offered $sub; done
                grep -o -- '--[a-z][a-z0-9-]*' <<<"$manual"; } | sort -u)"
# Whether SUBCOMMAND takes OPTION: the program is given it, and an option no
# one takes after it so that nothing runs; CLI11 then names every argument it
# did not expect. draw and play are given a statement and a macro first.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
declare -A lead_in=([draw]=cls [play]=c)
accepts() {
  local errors
  # In a scratch folder: an option that takes a file name takes the next word
  # as one (--snap-end --option-no-one-takes writes a picture by that name).
  errors="$(cd "$scratch" && timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
              "$binary" $1 ${lead_in[${1:-tuner}]:-} "$2" --option-no-one-takes </dev/null 2>&1 >/dev/null)"
  ! grep -q 'not expected:' <<<"$errors" || ! names "$(sed -n 's/.*not expected://p' <<<"$errors")" "$2"
}
for sub in "${subcommands[@]}"; do
  name="$(name_of "$sub")"
  listed="$(help_lists $sub)"
  offer="$(offered $sub)"
  section="$(man_section "$sub")"
  synopsis="$(man_synopsis "$sub")"
  taken=""
  for option in $candidates; do
    if accepts "$sub" "$option"; then
      taken+="$option"$'\n'
    elif grep -qx -- "$option" <<<"$offer"; then
      fail "completion offers '$name $option', which $name refuses"
    fi
  done
  for option in $listed; do
    grep -qx -- "$option" <<<"$taken" || fail "$name --help lists $option, which $name refuses"
  done
  for option in $(sort -u <<<"$taken"); do
    if ! grep -qx -- "$option" <<<"$listed"; then
      fail "$name takes $option, but its --help does not list it"
    fi
    names "$section" "$option" || fail "the manual page's section of $name does not name $option"
    [ "$option" = --help ] || [ "$option" = --version ] || names "$synopsis" "$option" ||
      fail "the manual page's synopsis of $name does not name $option"
    grep -qx -- "$option" <<<"$offer" || fail "completion after '$name --' lacks $option"
  done
done
for sub in "${subcommands[@]:1}"; do
  grep -q "^\.B $sub\$" <<<"$(awk '/^\.SH SYNOPSIS/,/^\.SH DESCRIPTION/' <<<"$manual")" ||
    fail "the manual page's synopsis lacks $sub"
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
