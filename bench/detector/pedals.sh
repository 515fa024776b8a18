#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Held out of the benchmark: the clean open strings of a finished
# bench/detector/compare.sh run (its three GM banks' guitar programs 24-31 on
# the eight open strings) through the effects of a guitarist's pedals (sox:
# flangers, phasers, choruses, tremolos, a parked wah, a dark amp, a hall,
# echoes, fuzz, overdrive, a compressor, bass and treble boosts), each scored
# against its clean note's truth (none of them moves the pitch, bar the
# choruses' and flangers' few cents), the listener beside aubio's yin.
# Prints score.py's rows for the lot, scored as its "conditions" group, and
# its table of each effect apart.
#   bench/detector/pedals.sh BUILD_DIR COMPARE_WORK_DIR [WORK_DIR]
set -euo pipefail
build="$(cd "$1" && pwd)"
source_work="$(cd "$2" && pwd)"
work="${3:-$(mktemp -d)}"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work/wav" "$work/out/listener" "$work/out/yin" "$work/truth"
# Each effect: its name and its sox effects (on the mono note, first 2 s;
# the clean renders peak near -24 dBFS).
effects=(
  "chorus|chorus 0.7 0.9 55 0.4 0.25 2 -t"
  "chorus3|chorus 0.5 0.9 50 0.4 0.25 2 -t 60 0.32 0.4 2.3 -t 40 0.3 0.3 1.3 -s"
  "flanger|flanger"
  "flangerslow|flanger 2 3 50 71 0.3"
  "flangerdeep|flanger 0 5 -50 100 1 triangle"
  "phaser|phaser 0.8 0.74 3 0.4 0.5 -t"
  "phaserfast|phaser 0.6 0.66 3 0.6 2 -t"
  "tremolo|tremolo 6 60"
  "tremolodeep|tremolo 8 90"
  "wah|bandpass 800 2q"
  "dark|lowpass 600 lowpass 600"
  "hall|reverb 90 50 100"
  "echo|echo 0.8 0.8 120 0.5"
  "echos|echos 0.8 0.7 40 0.25 63 0.3"
  "fuzz|gain -n -1 gain 24 gain -n -24"
  "overdrive|gain -n -3 overdrive 20 20 gain -n -24"
  "overdrivemild|gain -n -3 overdrive 10 gain -n -24"
  "compressor|compand 0.01,0.3 -60,-60,-30,-10,0,-6 -5"
  "boost|bass +12 treble +12 gain -n -24"
)
: > "$work/jobs"
for bank in gm bank1_ bank2_; do
  for program in 24 25 26 27 28 29 30 31; do
    for note in 35 38 40 45 50 55 59 64; do
      clean="${bank}${program}_${note}"
      [ -f "$source_work/wav/$clean.wav" ] || { echo "$source_work has no $clean.wav: not a compare.sh work directory" >&2; exit 1; }
      for entry in "${effects[@]}"; do
        printf 'cond_%s_%s\t%s\t%s\n' "${entry%%|*}" "$clean" "$clean" "${entry#*|}" >> "$work/jobs"
      done
    done
  done
done
# shellcheck disable=SC2016
render='IFS=$'"'"'\t'"'"' read -r name clean fx <<< "$1"
  read -r -a effects <<< "$fx"
  sox -R "$2/wav/$clean.wav" "$3/wav/$name.wav" channels 1 trim 0 2 "${effects[@]}" 2>/dev/null
  cp "$2/truth/$clean.txt" "$3/truth/$name.txt"
  awk -F "\t" -v c="$clean" -v f="$name" '"'"'BEGIN { OFS = FS } $1 == c { $1 = f; $2 = "conditions"; print }'"'"' "$2/wav/manifest.tsv" > "$3/wav/$name.row"'
xargs -d '\n' -P "$(nproc)" -I{} bash -c "$render" _ {} "$source_work" "$work" < "$work/jobs"
cat "$work"/wav/*.row > "$work/wav/manifest.tsv"
rm -f "$work"/wav/*.row "$work/jobs"
# Readings, in parallel (no CPU figure here: compare.sh times the methods).
# shellcheck disable=SC2016
cut -f1 "$work/wav/manifest.tsv" | xargs -P "$(nproc)" -I{} sh -c '
  "$1/harmonimeter" listen --headless --no-settings --print --input-wav "$2/wav/$3.wav" > "$2/out/listener/$3.txt"
  aubiopitch -i "$2/wav/$3.wav" -p yin -B 2048 -H 480 > "$2/out/yin/$3.txt"' _ "$build" "$work" {}
printf 'listener\t1\nyin\t1\n' > "$work/cpu.tsv"
echo "$(wc -l < "$work/wav/manifest.tsv") renders through pedal effects, in $work"
python3 "$here/score.py" "$work" 1 listener yin | grep -Ev '^\| (stiff|glide|4 cents|hum|noise|quiet|second|strum|strings|\.\.\.|B0|sawtooth|sampled|other|fretted|freepats|CPU|clean)'
