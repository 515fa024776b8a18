#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what building and testing need and is missing, builds everything
# from scratch (Release, into build/, or into $HM_BUILD_DIR), runs the whole
# test suite and the page's test in headless chromium against the native
# program, and then, as root, builds the Debian package and tries it installed
# (tools/package-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
hm_install_missing_packages "${HM_BUILD_PACKAGES[@]}" "${HM_TEST_PACKAGES[@]}"
build="${HM_BUILD_DIR:-build}"
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHM_WERROR="${HM_WERROR:-OFF}"
cmake --build "$build" -j "$(hm_jobs)"
ctest --test-dir "$build" --output-on-failure

# The browser: the page built into $build/web, puppeteer-core from the lock file.
HM_WEB_BUILD_DIR="$build/web" bash tools/web.sh --build-only
hm_install_npm
npm ci --prefix web/test --no-audit --no-fund
buildPath="$(realpath "$build")"
(cd web/test && HM_BINARY="$buildPath/harmonimeter" HM_SITE="$buildPath/web/site" node --test page.test.mjs)
if [ "$(id -u)" -eq 0 ]; then
  HM_BUILD_DIR="$build" bash tools/package-test.sh
else
  echo "package test skipped: installing the package needs root"
fi
