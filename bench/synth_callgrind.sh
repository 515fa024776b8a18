#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Instruction counts (callgrind; stable on a busy machine, unlike times) of the
# long render (bench/long_render_macros.sh: 2000 notes, 999 s at 48 kHz) through
# "harmonimeter play --wav", and of the process start:
#   the whole process and the synthesis alone, per output sample: the steps of
#   the edges (the steady wave's edge loop with its taps, and the other steps)
#   and the sum of the steps into 16-bit samples (Emit);
#   "harmonimeter --version" beside a main that does nothing, linked the same way,
#   and a whole "draw --png" of one point.
# Usage: bench/synth_callgrind.sh BUILD_DIR   (skipped, status 77, without valgrind)
set -euo pipefail
build="${1:?build folder}"
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v valgrind >/dev/null || ! command -v callgrind_annotate >/dev/null; then
  echo "valgrind (callgrind) is not installed: skipped" >&2
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

total() { awk '/^summary:/ { print $2 }' "$1"; }
# Inclusive instructions of a function and how often it was called (summed over its callers).
inclusive() {  # callgrind_file function_pattern
  callgrind_annotate --tree=caller --inclusive=yes "$1" 2>/dev/null | awk -v f="$2" '
    $0 ~ "< .*" f { gsub(",", "", $0); if (match($0, /\([0-9]+x\)/)) calls += substr($0, RSTART + 1, RLENGTH - 3) }
    $0 ~ "\\*  .*" f { gsub(",", "", $1); cost = $1 }
    END { print cost, calls }'
}

mapfile -t macros < <("$here/long_render_macros.sh")
valgrind --tool=callgrind --callgrind-out-file="$work/render.out" \
  "$build/harmonimeter" play --wav "$work/long.wav" "${macros[@]}" 2>/dev/null
samples=$(( ($(stat -c %s "$work/long.wav") - 44) / 2 ))
whole=$(total "$work/render.out")
# Self costs summed over the functions whose names match (each instruction set
# has its own copies of the loops).
self() {  # callgrind_file function_pattern
  callgrind_annotate "$1" 2>/dev/null | awk -v f="$2" '$0 ~ f { gsub(",", "", $1); cost += $1 } END { print cost + 0 }'
}
stepCost=$(self "$work/render.out" "AddSquareEdges|AddTaps|AddWrappedTaps")
read -r emitCost _ < <(inclusive "$work/render.out" "BandLimitedSteps::Emit")

valgrind --tool=callgrind --callgrind-out-file="$work/version.out" "$build/harmonimeter" --version >/dev/null 2>&1
valgrind --tool=callgrind --callgrind-out-file="$work/trivial.out" "$build/bench/hm_trivial_main" >/dev/null 2>&1
valgrind --tool=callgrind --callgrind-out-file="$work/draw.out" "$build/harmonimeter" draw --png "$work/d.png" "point 1 1" >/dev/null 2>&1

per() { echo "scale=2; $1 / $2" | bc; }
printf 'long render: %d samples\n' "$samples"
printf '%-44s %12s\n' "instructions" "count"
printf '%-44s %12s\n' "per output sample, whole process" "$(per "$whole" "$samples")"
printf '%-44s %12s\n' "per output sample, synthesis (steps + Emit)" "$(per "$((stepCost + emitCost))" "$samples")"
printf '%-44s %12s\n' "  the steps of the edges" "$(per "$stepCost" "$samples")"
printf '%-44s %12s\n' "  their sum into samples (Emit)" "$(per "$emitCost" "$samples")"
printf '%-44s %12s\n' "harmonimeter --version" "$(total "$work/version.out")"
printf '%-44s %12s\n' "trivial main, linked the same way" "$(total "$work/trivial.out")"
printf '%-44s %12s\n' "harmonimeter draw --png (one point)" "$(total "$work/draw.out")"
