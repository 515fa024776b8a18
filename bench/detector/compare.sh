#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The listener against aubio's pitch methods on the same files: builds the
# corpus (bench/detector/DetectorSounds.cpp's synthetic sounds; fluidsynth
# renders of fluid-soundfont-gm's guitar programs 24-31 on the open strings
# of standard, drop-D and seven-string tuning, and the same renders detuned
# by exact resampling with sox; some of the undetuned renders through a
# microphone's, a phone's or a room's conditions (bench/detector/conditions.sh);
# the same programs' open strings from two
# other sound banks, TimGM6mb and MuseScore General, scored apart as banks
# the detector was never tuned on; fretted notes at three plucking
# strengths from MuseScore General and csound's GM bank, freepats'
# recorded patches through timidity, and the other instruments the tuner
# has tunings for (basses, bowed strings, banjo, ukulele, harp), each apart
# too),
# measures each sampled note's first partial
# on its own (over 1 s, and step by step over 200 ms windows centred on each
# step, the truth each step is scored against), runs `harmonimeter listen --headless --print` and `aubiopitch`
# (yin yinfft yinfast mcomb fcomb schmitt specacf, hop 10 ms) over every
# file, one process at a time, and prints the goals' figures, one row per
# goal, one column per method (bench/detector/score.py). Not part of ctest:
# it takes about half an hour.
#   bench/detector/compare.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="$(cd "$1" && pwd)"
work="${2:-$(mktemp -d)}"
here="$(cd "$(dirname "$0")" && pwd)"
binary="$build/harmonimeter"
sounds="$build/bench/hm_detector_sounds"
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
# Sound banks the detector was never tuned on: the same programs and notes,
# scored apart ("other banks").
other_banks=(/usr/share/sounds/sf2/TimGM6mb.sf2 /usr/share/sounds/sf3/MuseScore_General_Lite.sf3)
# shellcheck source=tools/deps.sh
source "$here/../../tools/deps.sh"
hm_install_missing_packages "${HM_BENCH_PACKAGES[@]}"
mkdir -p "$work/wav" "$work/out" "$work/truth"
"$sounds" make "$work/wav"

# A one-track MIDI file: program $1, note $2 held 2 s (velocity $4, 100
# when not given), then 0.5 s of nothing, into $3.
midi_file() {
  local program note velocity
  program=$(printf '\\x%02x' "$1"); note=$(printf '\\x%02x' "$2"); velocity=$(printf '\\x%02x' "${4:-100}")
  {
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0'
    printf 'MTrk\x00\x00\x00\x11'
    printf "\\x00\\xc0${program}"
    printf "\\x00\\x90${note}${velocity}"
    printf "\\x8f\\x00\\x80${note}\\x40"
    printf '\x83\x60\xff\x2f\x00'
  } > "$3"
}
# A rendered note's truth, measured on WORK/wav/FILE.wav around its key's
# HZ, into its track and the manifest (group GROUP): measure_note FILE GROUP
# HZ. The attack is measured on the file too (a rendered note starts with a
# few milliseconds of near silence; some programs fade in).
measure_note() {
  local truth drift attack
  read -r truth drift attack < <("$sounds" truth "$work/wav/$1.wav" "$3" 0)
  "$sounds" track "$work/wav/$1.wav" "$truth" "$attack" 1.8 > "$work/truth/$1.txt"
  printf '%s\t%s\t%s\t%s\t1.8\t%s\n' "$1" "$2" "$truth" "$attack" "$drift" >> "$work/wav/manifest.tsv"
}
# One note rendered from a bank by fluidsynth and measured (measure_note):
# render_note FILE GROUP BANK PROGRAM NOTE [VELOCITY].
render_note() {
  midi_file "$4" "$5" "$work/note.mid" "${6:-100}"
  fluidsynth -ni -q -R 0 -C 0 -r 48000 -F "$work/wav/$1.wav" "$3" "$work/note.mid" >/dev/null 2>&1
  measure_note "$1" "$2" "$(awk -v n="$5" 'BEGIN { printf "%.6f", 440 * 2 ^ ((n - 69) / 12) }')"
}
for program in 24 25 26 27 28 29 30 31; do
  for note in 35 38 40 45 50 55 59 64; do  # B1 D2 E2 A2 D3 G3 B3 E4
    name="gm${program}_${note}"
    midi_file "$program" "$note" "$work/note.mid"
    fluidsynth -ni -q -R 0 -C 0 -r 48000 -F "$work/wav/$name.wav" "$soundfont" "$work/note.mid" >/dev/null 2>&1
    nominal=$(awk -v n="$note" 'BEGIN { printf "%.6f", 440 * 2 ^ ((n - 69) / 12) }')
    for detune in 0 13 -27; do
      file="$name"
      if [ "$detune" != 0 ]; then
        file="${name}_d${detune}"
        factor=$(awk -v c="$detune" 'BEGIN { printf "%.9f", 2 ^ (c / 1200) }')
        sox -R "$work/wav/$name.wav" "$work/wav/$file.wav" speed "$factor" rate -v 48000
      fi
      hz=$(awk -v f="$nominal" -v c="$detune" 'BEGIN { printf "%.6f", f * 2 ^ (c / 1200) }')
      measure_note "$file" sampled "$hz"
    done
  done
done

# The same clean notes as a microphone, a phone or a room gives them.
"$here/conditions.sh" "$work"

# The other banks: each program's open strings, not detuned.
bank=0
for other in "${other_banks[@]}"; do
  bank=$((bank + 1))
  for program in 24 25 26 27 28 29 30 31; do
    for note in 35 38 40 45 50 55 59 64; do
      render_note "bank${bank}_${program}_${note}" banks "$other" "$program" "$note"
    done
  done
done

# Fretted notes, plucked soft, medium and hard (velocities 40, 100, 127 in
# turn), from MuseScore General and from a bank no other group uses, csound's
# GM bank: C2 F2 G2 A#2 C3 E3 F3 A3 C4 D4 G4 A4 C5 E5, every program but
# the harmonics. Scored apart ("fretted").
fretted_banks=(/usr/share/sounds/sf3/MuseScore_General_Lite.sf3 /usr/share/sounds/sf2/sf_GMbank.sf2)
bank=0
for other in "${fretted_banks[@]}"; do
  bank=$((bank + 1))
  for program in 24 25 26 27 28 29 30; do
    turn=0
    for note in 36 41 43 46 48 52 53 57 60 62 67 69 72 76; do
      turn=$((turn + 1))
      velocity=$(( turn % 3 == 0 ? 40 : (turn % 3 == 1 ? 100 : 127) ))
      render_note "fretted${bank}_${program}_${note}_v${velocity}" fretted "$other" "$program" "$note" "$velocity"
    done
  done
done

# Recorded guitars of another kind: freepats' patches of programs 24-30,
# rendered by timidity instead of fluidsynth (no reverb or chorus), B1 to E5
# at the three plucking strengths in turn. Scored apart ("freepats").
for program in 24 25 26 27 28 29 30; do
  turn=0
  for note in 35 38 40 43 45 47 50 52 55 57 59 62 64 69 76; do
    turn=$((turn + 1))
    velocity=$(( turn % 3 == 0 ? 40 : (turn % 3 == 1 ? 100 : 127) ))
    file="freepats_${program}_${note}_v${velocity}"
    midi_file "$program" "$note" "$work/note.mid" "$velocity"
    timidity -c /etc/timidity/freepats.cfg -Ow1S -s 48000 -EFreverb=0 -EFchorus=0 --quiet=2 \
      -o "$work/wav/$file.stereo.wav" "$work/note.mid" >/dev/null 2>&1
    sox -R "$work/wav/$file.stereo.wav" -c 1 "$work/wav/$file.wav"
    rm "$work/wav/$file.stereo.wav"
    measure_note "$file" freepats "$(awk -v n="$note" 'BEGIN { printf "%.6f", 440 * 2 ^ ((n - 69) / 12) }')"
  done
done

# The other instruments the tuner has tunings for, their open strings from
# the three GM banks: fingered and picked bass (B0 E1 A1 D2 G2), slapped
# bass, double bass, cello, viola, violin (bowed, with the samples'
# vibrato), banjo, a nylon string in a ukulele's range, and a harp. Scored
# apart ("other instruments"): none of them was tuned on.
declare -A instrument_notes=(
  [33]="23 28 33 38 43" [34]="28 33 38 43" [36]="28 33 38" [43]="28 33 38 43" [42]="36 43 50 57"
  [41]="48 55 62 69" [40]="55 62 69 76" [105]="50 55 59 62 67" [24]="67 60 64 69" [46]="36 48 60 72")
bank=0
for other in "$soundfont" "${other_banks[1]}" /usr/share/sounds/sf2/sf_GMbank.sf2; do
  bank=$((bank + 1))
  for program in 33 34 36 43 42 41 40 105 24 46; do
    for note in ${instrument_notes[$program]}; do
      render_note "instrument${bank}_${program}_${note}" instruments "$other" "$program" "$note"
    done
  done
done

# Strings tuned one after another: each program's open strings E2 up to E4
# and down again (and F#2 G#2 B2), 0.6 s apiece, each note released as the
# next is plucked, so the one before still rings under it (not the
# harmonics program, which sounds above its keys: these are scored against
# the keys). Also, scored apart as never tuned on ("other banks and
# orders"): the same order from the two other banks, and E4 down to E2 then
# D2 G2 B2 E3 A3 D4 from all three.
sequence="40 45 50 55 59 64 59 55 50 45 40 42 44 47"
reverse="64 59 55 50 45 40 38 43 47 52 57 62"
# sequence_file BANK PROGRAM FILE GROUP NOTE...
sequence_file() {
  local bank=$1 program=$2 file=$3 group=$4 notes
  shift 4
  python3 - "$program" "$work/note.mid" "$@" <<'PYTHON'
import struct, sys
program, path, notes = int(sys.argv[1]), sys.argv[2], [int(n) for n in sys.argv[3:]]
def vlq(n):
    out = [n & 0x7f]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7f) | 0x80)
        n >>= 7
    return bytes(out)
events = bytes([0, 0xc0, program])
for note in notes:  # 576 ticks: 0.6 s at 480 a quarter note, 120 a minute
    events += vlq(0) + bytes([0x90, note, 100]) + vlq(576) + bytes([0x80, note, 64])
events += vlq(480) + bytes([0xff, 0x2f, 0])
with open(path, 'wb') as f:
    f.write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480) + b'MTrk' + struct.pack('>I', len(events)) + events)
PYTHON
  fluidsynth -ni -q -R 0 -C 0 -r 48000 -F "$work/wav/$file.wav" "$bank" "$work/note.mid" >/dev/null 2>&1
  notes=$(for n in "$@"; do awk -v n="$n" 'BEGIN { printf "%.6f,", 440 * 2 ^ ((n - 69) / 12) }'; done)
  printf '%s\t%s\t82.406889\t0\t8.4\t%s\n' "$file" "$group" "${notes%,}" >> "$work/wav/manifest.tsv"
}
for program in 24 25 26 27 28 29 30; do
  # shellcheck disable=SC2086
  sequence_file "$soundfont" "$program" "sequence_${program}" sequence $sequence
  # shellcheck disable=SC2086
  sequence_file "$soundfont" "$program" "sequence_r_${program}" bankseq $reverse
  bank=0
  for other in "${other_banks[@]}"; do
    bank=$((bank + 1))
    # shellcheck disable=SC2086
    sequence_file "$other" "$program" "sequence_bank${bank}_${program}" bankseq $sequence
    # shellcheck disable=SC2086
    sequence_file "$other" "$program" "sequence_r_bank${bank}_${program}" bankseq $reverse
  done
done

# aubio's hop is 10 ms at any rate, its window 2048 samples at 48 kHz (43
# ms), halved at lower rates while longer than 85 ms (1024 at 16 kHz, 512 at
# 8 kHz); measured before the timing, not inside it.
declare -A window hop
while IFS=$'\t' read -r name _; do
  rate=$(soxi -r "$work/wav/$name.wav")
  size=2048
  while [ $((size * 48000)) -gt $((4096 * rate)) ]; do size=$((size / 2)); done
  window[$name]=$size
  hop[$name]=$((rate / 100))
done < "$work/wav/manifest.tsv"

# Every method over every file, one process at a time, CPU time summed.
methods="listener yin yinfft yinfast mcomb fcomb schmitt specacf"
: > "$work/cpu.tsv"
for method in $methods; do
  mkdir -p "$work/out/$method"
  start=$(awk '{ print $16 + $17 }' /proc/$$/stat)
  while IFS=$'\t' read -r name _; do
    if [ "$method" = listener ]; then
      "$binary" listen --headless --no-settings --print --input-wav "$work/wav/$name.wav" > "$work/out/$method/$name.txt"
    else
      aubiopitch -i "$work/wav/$name.wav" -p "$method" -B "${window[$name]}" -H "${hop[$name]}" > "$work/out/$method/$name.txt"
    fi
  done < "$work/wav/manifest.tsv"
  end=$(awk '{ print $16 + $17 }' /proc/$$/stat)
  printf '%s\t%s\n' "$method" "$((end - start))" >> "$work/cpu.tsv"  # clock ticks (1/100 s) of the children
done
seconds=$(for f in "$work"/wav/*.wav; do soxi -D "$f" 2>/dev/null; done | awk '{ s += $1 } END { print s }')
python3 "$here/score.py" "$work" "$seconds" $methods
