#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what building and running need and is missing, builds the program
# (Release, into build/) and starts the tuner. Arguments are passed on to it
# (see build/harmonimeter --help).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
hm_install_missing_packages "${HM_BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(hm_jobs)" --target harmonimeter
exec build/harmonimeter "$@"
