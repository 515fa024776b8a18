#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The browser build: installs what is missing, builds the page into build-web/
# (the site itself in build-web/site/) and serves it on http://127.0.0.1:8000/
# with Python's http.server. --build-only stops after the build.
#   bash tools/web.sh [--build-only]
# HM_WEB_BUILD_DIR overrides build-web/, HM_WEB_PORT the port.
set -euo pipefail
cd "$(dirname "$0")/.."

buildOnly=false
for argument in "$@"; do
  case "$argument" in
    --build-only) buildOnly=true ;;
    *) echo "usage: bash tools/web.sh [--build-only]" >&2; exit 2 ;;
  esac
done

source tools/deps.sh
hm_install_missing_packages "${HM_WEB_PACKAGES[@]}"

build="${HM_WEB_BUILD_DIR:-build-web}"
fonts=/usr/share/consolefonts
mkdir -p "$build/native" "$build/generated"
build="$(cd "$build" && pwd)"  # absolute: CMake is given paths inside it

# The glyph table and the step kernel come from native builds of their
# generators, as in the desktop build (so the page's kernel is the desktop's).
native() {  # native NAME SOURCE [LIBS...]: builds $build/native/NAME when it is missing or older
  local name="$1" source="$2"
  shift 2
  if [ ! -x "$build/native/$name" ] || [ "$source" -nt "$build/native/$name" ]; then
    c++ -std=c++20 -O2 -I. -o "$build/native/$name" "$source" "$@"
  fi
}
native make_glyphs tools/MakeGlyphs.cpp -lz
native make_step_kernel tools/MakeStepKernel.cpp
glyphs="$build/generated/Glyphs.cpp"
kernel="$build/generated/StepKernel.cpp"
if [ ! -f "$glyphs" ] || [ "$build/native/make_glyphs" -nt "$glyphs" ]; then
  "$build/native/make_glyphs" "$fonts/cp865-8x14.psf.gz" "$fonts/cp850-8x14.psf.gz" "$glyphs.tmp"
  mv "$glyphs.tmp" "$glyphs"
fi
if [ ! -f "$kernel" ] || [ "$build/native/make_step_kernel" -nt "$kernel" ]; then
  "$build/native/make_step_kernel" "$kernel.tmp"
  mv "$kernel.tmp" "$kernel"
fi
# The page downloads the kernel: packed to a quarter of its bytes, the same integers.
packed="$build/generated/StepKernelPacked.cpp"
if [ ! -f "$packed" ] || [ "$kernel" -nt "$packed" ] || [ tools/PackStepKernel.cpp -nt "$packed" ]; then
  c++ -std=c++20 -O2 -I. -o "$build/native/pack_step_kernel" tools/PackStepKernel.cpp "$kernel"
  "$build/native/pack_step_kernel" "$packed"
fi

# emscripten's optimizer needs Debian's acorn, which this path finds whatever node is installed.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHM_GLYPH_SOURCE="$glyphs" \
  -DHM_STEP_KERNEL_SOURCE="$packed" >/dev/null
cmake --build "$build" -j "$(hm_jobs)"

site="$build/site"
total=0
compressed=0
for file in "$site"/*; do  # everything served
  [ -f "$file" ] || continue
  total=$((total + $(stat -c %s "$file")))
  compressed=$((compressed + $(gzip -9 -c "$file" | wc -c)))
done
echo "the page: $site, $((total / 1024)) KiB ($((compressed / 1024)) KiB gzipped), all it serves"

if [ "$buildOnly" = false ]; then
  port="${HM_WEB_PORT:-8000}"
  echo "serving http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
fi
