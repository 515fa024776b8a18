#!/usr/bin/env bash
# Installs what is missing, builds everything from scratch (Release, into build/,
# or into $HM_BUILD_DIR) and runs the whole test suite; the last lines are
# ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
hm_install_missing_packages
build="${HM_BUILD_DIR:-build}"
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHM_WERROR="${HM_WERROR:-OFF}"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure
