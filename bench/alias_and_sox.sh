#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Our band-limited square against sox's: rendering time for one reference note
# (3.388 s at 48 kHz) and the strongest alias tone relative to the fundamental,
# at 660.31 Hz (divisor 1807) and 7954 Hz (divisor 150).
# Usage: bench/alias_and_sox.sh BUILD_DIR   (BUILD_DIR/bench/hm_render_tone must exist)
set -euo pipefail
tool="${1:?build folder}/bench/hm_render_tone"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ms() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N); echo "scale=3; ($t1 - $t0) / 1000000" | bc; }

printf '%-22s %12s %28s\n' "render 3.388 s" "time (ms)" "strongest alias"
for tone in "1807 660.31" "150 7954"; do
  set -- $tone
  divisor=$1 hz=$2
  exact=$(echo "scale=6; 1193180 / $divisor" | bc)
  ours_ms=$("$tool" render "$divisor" 3.388 48000 "$work/ours.wav")
  sox_ms=$(ms sox -n -r 48000 -b 16 "$work/sox.wav" synth 3.388 square "$hz")
  printf '%-22s %12s %28s\n' "ours $hz Hz" "$ours_ms" "$("$tool" alias "$work/ours.wav" "$exact")"
  printf '%-22s %12s %28s\n' "sox $hz Hz" "$sox_ms" "$("$tool" alias "$work/sox.wav" "$hz")"
done
echo "(ours: in-process render + WAV write; sox: the whole process)"
