#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes desktop/screenshot-tuning.png, the screenshot the metainfo shows: the
# tuning screen with string 1 lit while its note sounds, as the headless host
# snaps it, scaled without smoothing to 960x720, the picture's size in the
# window as it opens (the 640x350 picture is shown 4:3). Needs ImageMagick.
# Usage: bash desktop/screenshot.sh [BINARY] (default build-dev/harmonimeter)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build-dev/harmonimeter}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$binary" --headless --keys 2,1,wait=500,snap=tuning --snap-dir "$work"
convert "$work/tuning.png" -filter point -resize '960x720!' -strip -define png:exclude-chunks=date,time \
  "$work/screenshot.png"
mv "$work/screenshot.png" desktop/screenshot-tuning.png
