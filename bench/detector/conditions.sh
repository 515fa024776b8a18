#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The "conditions" group of bench/detector/compare.sh: clean sampled notes
# passed through what a guitarist's microphone, phone or room does to them.
#   bench/detector/conditions.sh WORK_DIR
# Takes WORK/wav/gm{24..28,30}_{35,38,40,45,50,55,59,64}.wav (fluidsynth
# renders, undetuned, already in WORK/wav/manifest.tsv with their truth in
# WORK/truth), writes WORK/wav/cond_CONDITION_NOTE.wav (mono, the first 2 s)
# and appends one manifest line each, group "conditions", with the clean
# note's truth: none of the conditions moves the pitch (reverb smears it a
# little) and none shifts the time base (the rate changes and the phone's
# band filter are linear phase, with their delay taken out by sox).
set -euo pipefail
work="$1"
cd "$work"

# Each condition: its name and its sox effects (on the mono note, first 2 s).
# The clean renders peak near -24 dBFS.
conditions=(
  "r44k|rate -v 44100"                        # a sound card at 44.1 kHz
  "r16k|rate -v 16000"                        # a speech-rate recorder
  "highpass|highpass 250 highpass 250"        # a small microphone: the low strings' first partials 20-50 dB down
  "phone|sinc 300-3400 rate -v 8000"          # a phone call's band at 8 kHz
  "reverb|reverb 50"                          # a room
  "quiet|vol -40dB"                           # 40 dB down, noise 15-25 dB below the note mixed in (below)
  "8bit|gain -n -6"                           # normalised, then 8-bit with shaped dither (below)
  "dc|dcshift 0.05"                           # a DC offset of 5 % of full scale, above the note's peak
)
for entry in "${conditions[@]}"; do
  condition="${entry%%|*}"
  read -r -a effects <<< "${entry#*|}"
  for program in 24 25 26 27 28 30; do
    for note in 35 38 40 45 50 55 59 64; do
      clean="gm${program}_${note}"
      file="cond_${condition}_${clean}"
      case "$condition" in
        quiet)
          # Deterministic white noise at -95 dBFS RMS, a cheap input's floor.
          sox -R -m -v 1 "|sox wav/$clean.wav -p channels 1 trim 0 2 ${effects[*]}" \
            -v 1 "|sox -R -n -r 48000 -c 1 -p synth 2 whitenoise vol -90dB" wav/"$file".wav ;;
        8bit)
          sox -R wav/"$clean".wav -b 8 wav/"$file".wav channels 1 trim 0 2 "${effects[@]}" dither -s ;;
        *)
          sox -R wav/"$clean".wav wav/"$file".wav channels 1 trim 0 2 "${effects[@]}" ;;
      esac
      cp "truth/$clean.txt" "truth/$file.txt"
      awk -F '\t' -v c="$clean" -v f="$file" 'BEGIN { OFS = FS } $1 == c { $1 = f; $2 = "conditions"; print }' \
        wav/manifest.tsv >> wav/manifest.tsv.new
    done
  done
done
cat wav/manifest.tsv.new >> wav/manifest.tsv
rm wav/manifest.tsv.new
