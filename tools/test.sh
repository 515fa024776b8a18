#!/usr/bin/env bash
# Installs what is missing, builds everything from scratch (Release, into build/,
# or into $HM_BUILD_DIR) and runs the whole test suite: ctest, then the page in
# headless chromium against the native program (its last lines are node's test
# summary).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
hm_install_missing_packages
build="${HM_BUILD_DIR:-build}"
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHM_WERROR="${HM_WERROR:-OFF}"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure

# The browser: the page built into $build/web, puppeteer-core from the lock file.
HM_WEB_BUILD_DIR="$build/web" bash tools/web.sh --build-only
npm ci --prefix web/test --no-audit --no-fund
buildPath="$(realpath "$build")"
(cd web/test && HM_BINARY="$buildPath/harmonimeter" HM_SITE="$buildPath/web/site" node --test page.test.mjs)
