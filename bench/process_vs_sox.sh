#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Whole processes, taken in turn, median of RUNS (default 15) each, beside
# their floor or peer:
#   the headless six-note session (23.2 s of sound into a WAV) against sox
#   making the same six squares, and against the start of the same binary
#   (--version) and of a main that does nothing, linked the same way;
#   the long play --wav (2000 notes N1-N84, T120 L4, 999 s) against sox making
#   the same notes.
# Each run writes a new file, as sox does; the program's WAV over an existing
# file (synced to the disk before its rename) is timed beside it.
# sox is the peer for making square waves into a WAV file; it is skipped when absent.
# Usage: bench/process_vs_sox.sh BUILD_DIR [RUNS]
set -euo pipefail
build="${1:?build folder}"
runs="${2:-15}"
here="$(cd "$(dirname "$0")" && pwd)"
binary="$build/harmonimeter"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Median wall time of a command in ms (its output dropped). Before each run,
# untimed, the work folder's WAV files are removed, so that every run (ours and
# sox's alike) writes a new file; with REPLACING=1 they are made again
# instead, so that every run replaces an existing file.
median_ms() {
  local times=() t0 t1
  for ((i = 0; i < runs; ++i)); do
    rm -f "$work"/*.wav
    if [ "${REPLACING:-0}" = 1 ]; then
      for name in six long sox-six sox-long; do : >"$work/$name.wav"; done
      sync
    fi
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.2f", a[int((NR + 1) / 2)] / 1000 }'
}

# The system's pitch table: 1,193,180 / (octave-0 divisor >> octave).
table=(18078 17016 16070 15225 14463 13559 12761 12052 11418 10847 10220 9642)
note_hz() {  # N1-N84
  local index=$(( $1 - 1 ))
  echo "scale=4; 1193180 / $(( table[index % 12] >> (index / 12) ))" | bc
}

# The six strings: 1974 ticks of tone and 281 of silence each (2048 / 1,193,180 s a tick).
six=()
for divisor in 1807 2410 3012 4017 5423 7231; do
  six+=(synth 3.38816 square "$(echo "scale=4; 1193180 / $divisor" | bc)" pad 0 0.48237 :)
done
unset 'six[${#six[@]}-1]'

mapfile -t macros < <("$here/long_render_macros.sh")
long=()
for n in $(printf '%s' "${macros[*]}" | sed 's/T120L4//; s/N/ /g'); do
  long+=(synth 0.4375 square "$(note_hz "$n")" pad 0 0.0625 :)
done
unset 'long[${#long[@]}-1]'

version=$(median_ms "$binary" --version)
trivial=$(median_ms "$build/bench/hm_trivial_main")
session=$(median_ms "$binary" --headless --no-settings --keys 2,1,2,3,4,5,6,7,3 --wav "$work/six.wav")
# The same into a device: no temporary to rename.
unsynced=$(median_ms "$binary" --headless --no-settings --keys 2,1,2,3,4,5,6,7,3 --wav /dev/null)
# Over an existing file: synced to the disk before the rename.
replacing=$(REPLACING=1 median_ms "$binary" --headless --no-settings --keys 2,1,2,3,4,5,6,7,3 --wav "$work/six.wav")
render=$(median_ms "$binary" play --no-settings --wav "$work/long.wav" "${macros[@]}")
renderReplacing=$(REPLACING=1 median_ms "$binary" play --no-settings --wav "$work/long.wav" "${macros[@]}")
printf '%-48s %10s\n' "process (median of $runs)" "ms"
printf '%-48s %10s\n' "harmonimeter --version" "$version"
printf '%-48s %10s\n' "a main that does nothing, linked the same way" "$trivial"
printf '%-48s %10s   (%.2f ms beyond --version)\n' "headless six-note session, 23.2 s of sound" "$session" \
  "$(echo "$session - $version" | bc)"
printf '%-48s %10s   (%.2f ms beyond --version)\n' "  the same into /dev/null (no rename)" "$unsynced" \
  "$(echo "$unsynced - $version" | bc)"
printf '%-48s %10s   (%.2f ms beyond --version)\n' "  the same over an existing file (synced first)" "$replacing" \
  "$(echo "$replacing - $version" | bc)"
printf '%-48s %10s\n' "play --wav, 2000 notes, 999 s of sound" "$render"
printf '%-48s %10s\n' "  the same over an existing file (synced first)" "$renderReplacing"
if command -v sox >/dev/null; then
  sox_six=$(median_ms sox -n -r 48000 -b 16 -c 1 "$work/sox-six.wav" "${six[@]}")
  sox_long=$(median_ms sox -n -r 48000 -b 16 -c 1 "$work/sox-long.wav" "${long[@]}")
  printf '%-48s %10s   (ours %.3f of it; %.3f into /dev/null; %.3f over an existing file)\n' \
    "sox, the same six squares" "$sox_six" "$(echo "scale=3; $session / $sox_six" | bc)" \
    "$(echo "scale=3; $unsynced / $sox_six" | bc)" "$(echo "scale=3; $replacing / $sox_six" | bc)"
  printf '%-48s %10s   (ours %.3f of it; %.3f over an existing file)\n' "sox, the same 2000 squares" "$sox_long" \
    "$(echo "scale=3; $render / $sox_long" | bc)" "$(echo "scale=3; $renderReplacing / $sox_long" | bc)"
else
  echo "sox is not installed: the peer is skipped"
fi
