#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Prints the long render's music macros, one per line: "T120 L4" and then
# COUNT (default 2000) notes N1-N84 drawn by a fixed linear congruential
# generator, 50 to a line, so every run and every machine gets the same tune
# (2000 quarter notes at tempo 120: about 1000 s of sound).
# Usage: bench/long_render_macros.sh [COUNT]
set -euo pipefail
count=${1:-2000}
state=12345
line="T120L4"
for ((i = 1; i <= count; ++i)); do
  state=$(( (state * 1103515245 + 12345) % 2147483648 ))
  line+="N$(( (state >> 16) % 84 + 1 ))"
  if (( i % 50 == 0 )); then echo "$line"; line=""; fi
done
[[ -n $line ]] && echo "$line"
exit 0
