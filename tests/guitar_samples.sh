#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Real recordings that none of us made: Debian's fluid-soundfont-gm holds
# sampled guitars. fluidsynth renders single notes E2 A2 D3 G3 B3 E4 on the
# nylon and steel acoustic guitars (GM programs 25, 26) and the jazz and clean
# electric guitars (27, 28), dry (no reverb, no chorus), at 48 kHz, and
# `harmonimeter listen --headless --print --input-wav` must name each note and
# octave and hold a steady reading from 0.3 s to 1.5 s after the note starts: a reading in at least 90% of those steps, every one of them the
# right note, and no step moving it by more than step_limit cents (a plucked
# string's pitch does glide a few cents flat as it decays, smoothly). Prints
# each note's median cents, the spread of its readings and its largest step.
# Then, on the same four, an E4 plucked over a ringing E2 must read E4.
# Then the first reading of a few plucks whose first partial the attack
# scatters: it comes within 100 ms and names the note, and that of two
# overdriven low strings names the note. Last, a distorted B3 through a
# flanger must read B3 only, and the nylon's and the steel's E2 through a
# tremolo E2 only.
# Skipped (77) only where fluidsynth or fluid-soundfont-gm is missing (the
# distorted A3 alone where MuseScore General's small bank is).
set -uo pipefail
binary="$1"
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
if ! command -v fluidsynth >/dev/null || [ ! -f "$soundfont" ]; then
  echo "fluidsynth or $soundfont is missing: skipped"; exit 77
fi
step_limit=0.5

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A one-track MIDI file: program $1 (0-based), note $2 held for 2 s, then
# 0.5 s of nothing. 480 ticks a quarter note at the default 120 a minute.
midi_file() {
  local program note velocity
  program=$(printf '\\x%02x' "$1")
  note=$(printf '\\x%02x' "$2")
  velocity=$(printf '\\x%02x' "${4:-100}")
  {
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0'
    printf 'MTrk\x00\x00\x00\x11'
    printf "\\x00\\xc0${program}"            # program change
    printf "\\x00\\x90${note}${velocity}"      # note on, velocity $4 (100 when not given)
    printf "\\x8f\\x00\\x80${note}\\x40"     # 1920 ticks (2 s) later: note off
    printf '\x83\x60\xff\x2f\x00'            # 480 ticks later: end of track
  } > "$3"
}

# render BANK MIDI WAV WHAT: fluidsynth renders MIDI with BANK into WAV, or
# the script fails naming WHAT.
render() {
  fluidsynth -ni -q -R 0 -C 0 -r 48000 -F "$3" "$1" "$2" >"$work/fluid.log" 2>&1 ||
    { echo "FAIL: fluidsynth could not render $4"; cat "$work/fluid.log"; exit 1; }
}
# listen_to WAV WHAT: the listener's readings of WAV into $work/readings.txt
# (fields: time hz note cents), or the script fails naming WHAT.
listen_to() {
  "$binary" listen --headless --no-settings --print --input-wav "$1" > "$work/readings.txt" 2>"$work/listen.err" ||
    { echo "FAIL: listen failed on $2"; cat "$work/listen.err"; exit 1; }
}

failures=0
printf '%-22s %-4s %8s %8s %8s %7s\n' instrument note median spread "max step" steady
for program in 24 25 26 27; do
  case $program in
    24) instrument="nylon acoustic (25)" ;; 25) instrument="steel acoustic (26)" ;;
    26) instrument="jazz electric (27)" ;; 27) instrument="clean electric (28)" ;;
  esac
  for pair in 40:E2 45:A2 50:D3 55:G3 59:B3 64:E4; do
    midi=${pair%%:*}; name=${pair##*:}
    midi_file "$program" "$midi" "$work/note.mid"
    render "$soundfont" "$work/note.mid" "$work/note.wav" "program $program note $midi"
    listen_to "$work/note.wav" "program $program note $midi"
    verdict=$(awk -v want="$name" -v limit="$step_limit" '
      $1 >= 0.3 && $1 <= 1.5 {
        steps++
        if ($3 == "-") { had = 0; next }
        stable++
        if ($3 != want) wrong++
        c = $4 + 0; cents[stable] = c
        if (had && (c - previous > jump || previous - c > jump)) jump = c > previous ? c - previous : previous - c
        previous = c; had = 1
        if (stable == 1 || c < low) low = c
        if (stable == 1 || c > high) high = c
      }
      END {
        n = stable
        for (i = 2; i <= n; i++) {  # insertion sort (no asort in every awk)
          v = cents[i]
          for (j = i - 1; j >= 1 && cents[j] > v; j--) cents[j + 1] = cents[j]
          cents[j + 1] = v
        }
        median = n ? (n % 2 ? cents[(n + 1) / 2] : (cents[n / 2] + cents[n / 2 + 1]) / 2) : 0
        spread = n ? high - low : 0
        ok = (steps > 0 && stable >= 0.9 * steps && wrong == 0 && jump <= limit)
        printf "%+8.2f %8.2f %8.2f %6.0f%% %s %d", median, spread, jump, steps ? 100 * stable / steps : 0, ok ? "ok" : "FAIL", wrong
      }' "$work/readings.txt")
    read -r median spread jump steady status wrong <<<"$verdict"
    printf '%-22s %-4s %8s %8s %8s %7s' "$instrument" "$name" "$median" "$spread" "$jump" "$steady"
    if [ "$status" != ok ]; then
      printf '  FAIL (%s readings of another note)\n' "$wrong"; failures=$((failures + 1))
    else
      printf '\n'
    fi
  done
done
if [ "$failures" -gt 0 ]; then echo "FAIL: $failures notes not read steadily as themselves"; exit 1; fi
echo "all notes read"

# One E tuned to the other: E2 plucked and held, E4 plucked 1.5 s later while
# the E2 rings on (both held until 3 s). From 250 ms after the E4's pluck to
# 2.9 s the reading is E4 in at least 80 % of the steps, never another note.
# (The E2's period is the period both share: the E4 was read as E2 or E3.)
octave_midi() {
  local program
  program=$(printf '\\x%02x' "$1")
  {
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0'
    printf 'MTrk\x00\x00\x00\x1a'
    printf "\\x00\\xc0${program}"
    printf '\x00\x90\x28\x64'          # E2 on
    printf '\x8b\x20\x90\x40\x64'      # 1440 ticks (1.5 s) later: E4 on
    printf '\x8b\x20\x80\x28\x40'      # 1.5 s later: both off
    printf '\x00\x80\x40\x40'
    printf '\x83\x60\xff\x2f\x00'
  } > "$2"
}
for program in 24 25 26 27; do
  octave_midi "$program" "$work/octave.mid"
  render "$soundfont" "$work/octave.mid" "$work/octave.wav" "program $program's E2 and E4"
  listen_to "$work/octave.wav" "program $program's E2 and E4"
  verdict=$(awk '$1 >= 1.75 && $1 <= 2.9 { steps++; if ($3 == "-") next; read++; if ($3 != "E4") wrong++ }
    END { printf "%d %d %d", steps, read, wrong }' "$work/readings.txt")
  read -r steps read wrong <<<"$verdict"
  echo "program $program, E4 over a ringing E2: $read of $steps steps read, $wrong of another note"
  if [ "$wrong" -gt 0 ] || [ $((read * 10)) -lt $((steps * 8)) ]; then failures=$((failures + 1)); fi
done
if [ "$failures" -gt 0 ]; then echo "FAIL: the E4 over a ringing E2 not read as E4 on $failures programs"; exit 1; fi
echo "E4 over a ringing E2 read"

# The first reading of plucks whose first band the attack scatters (its
# phase and its peak disagree while the band's peak sounds): it comes within
# 100 ms of the note's start and names the note. A distorted guitar's A3
# (program 30) from MuseScore General, plucked at velocity 100 and 127 (its
# products of distortion: before, a rough A#2 from the period stage's next
# dip read first), and a jazz electric's B1, D2 and E2 through a phone's
# band (300 to 3400 Hz, at 8 kHz: before, the B1 read from 120 ms), and the
# overdriven guitar's E2 (program 29) detuned 27 cents flat by resampling
# (before, from 150 ms).
first_reading() {  # FILE NOTE: ok, or what came first
  "$binary" listen --headless --no-settings --print --input-wav "$1" > "$work/readings.txt" 2>"$work/listen.err" ||
    { echo "listen failed: $(cat "$work/listen.err")"; return; }
  awk -v want="$2" '$3 != "-" { if ($1 <= 0.1 && $3 == want) print "ok"; else print $3 " at " $1 " s"; found = 1; exit }
    END { if (!found) print "nothing" }' "$work/readings.txt"
}
musescore=/usr/share/sounds/sf3/MuseScore_General_Lite.sf3
velocities="100 127"
if [ ! -f "$musescore" ]; then echo "$musescore is missing: the distorted A3 skipped"; velocities=""; fi
for velocity in $velocities; do
  midi_file 30 57 "$work/note.mid" "$velocity"
  render "$musescore" "$work/note.mid" "$work/note.wav" "the distorted A3"
  verdict=$(first_reading "$work/note.wav" A3)
  echo "distorted A3, velocity $velocity: $verdict"
  [ "$verdict" = ok ] || failures=$((failures + 1))
done
for pair in 35:B1 38:D2 40:E2; do
  midi_file 26 "${pair%%:*}" "$work/note.mid"
  render "$soundfont" "$work/note.mid" "$work/note.wav" "the jazz electric's ${pair##*:}"
  sox -R "$work/note.wav" "$work/phone.wav" sinc 300-3400 rate -v 8000
  verdict=$(first_reading "$work/phone.wav" "${pair##*:}")
  echo "jazz electric ${pair##*:} through a phone: $verdict"
  [ "$verdict" = ok ] || failures=$((failures + 1))
done
midi_file 29 40 "$work/note.mid"
render "$soundfont" "$work/note.mid" "$work/note.wav" "the overdriven E2"
sox -R "$work/note.wav" "$work/flat.wav" speed "$(awk 'BEGIN { printf "%.9f", 2 ^ (-27 / 1200) }')" rate -v 48000
verdict=$(first_reading "$work/flat.wav" E2)
echo "overdriven E2, 27 cents flat: $verdict"
[ "$verdict" = ok ] || failures=$((failures + 1))
# The clean electric's (program 27) E2 and B1 through sox's overdrive: the
# first reading, whenever it comes, names the note (before, the period stage's
# doubtful third partial read B3 at 50 ms and F#3 at 60 ms, rough, then held
# while the string's own candidates waited as a harmonic jump).
for pair in 40:E2 35:B1; do
  midi_file 27 "${pair%%:*}" "$work/note.mid"
  render "$soundfont" "$work/note.mid" "$work/note.wav" "the clean electric's ${pair##*:}"
  sox -R "$work/note.wav" "$work/overdriven.wav" channels 1 gain -n -3 overdrive 20 20 gain -n -24
  listen_to "$work/overdriven.wav" "the overdriven ${pair##*:}"
  first=$(awk '$3 != "-" { print $3 " at " $1 " s"; exit }' "$work/readings.txt")
  echo "clean electric ${pair##*:} through an overdrive: first ${first:-nothing}"
  [ "${first%% *}" = "${pair##*:}" ] || failures=$((failures + 1))
done
if [ "$failures" -gt 0 ]; then echo "FAIL: $failures first readings late or of another note"; exit 1; fi
echo "first readings in time"

# A distorted guitar's B3 (program 30) through sox's flanger (its default
# sweep, 0 to 2 ms at 0.5 Hz): the notches, passing over the note's odd
# partials, raise its even ones as they leave them, which looked like a
# string an octave up plucked over it. Every reading must be B3 (before,
# B4 in 82 steps from 0.42 s).
midi_file 30 59 "$work/note.mid"
render "$soundfont" "$work/note.mid" "$work/note.wav" "the distorted B3"
sox -R "$work/note.wav" "$work/flanged.wav" channels 1 flanger
listen_to "$work/flanged.wav" "the flanged B3"
verdict=$(awk '$3 != "-" { read++; if ($3 != "B3") wrong++ } END { printf "%d %d", read, wrong }' "$work/readings.txt")
read -r read wrong <<<"$verdict"
echo "distorted B3 through a flanger: $read steps read, $wrong of another note"
if [ "$wrong" -gt 0 ] || [ "$read" -lt 150 ]; then echo "FAIL: the flanged B3 read as another note"; exit 1; fi
echo "flanged B3 read"

# The nylon's and the steel's E2 (programs 24, 25: their odd partials
# weak) through sox's tremolo, 8 times a second, 70 % deep: each rise from a
# trough jumps the level as a pick attack does, but only back to where it
# was. Taken for attacks, the rises blinded the fit for 50 ms each and let
# the octave above start a note (read in 70 and 86 of the 161 steps from
# 0.2 to 1.8 s). Every reading must be E2, in at least 60 % of those steps.
for program in 24 25; do
  midi_file "$program" 40 "$work/note.mid"
  render "$soundfont" "$work/note.mid" "$work/note.wav" "program $program's E2"
  sox -R "$work/note.wav" "$work/tremolo.wav" channels 1 tremolo 8 70
  listen_to "$work/tremolo.wav" "program $program's E2 through a tremolo"
  verdict=$(awk '$1 >= 0.2 && $1 <= 1.8 { steps++; if ($3 == "-") next; read++; if ($3 != "E2") wrong++ }
    END { printf "%d %d %d", steps, read, wrong }' "$work/readings.txt")
  read -r steps read wrong <<<"$verdict"
  echo "program $program's E2 through a tremolo: $read of $steps steps read, $wrong of another note"
  if [ "$wrong" -gt 0 ] || [ $((read * 10)) -lt $((steps * 6)) ]; then echo "FAIL: the E2 through a tremolo"; exit 1; fi
done
echo "E2 through a tremolo read"
