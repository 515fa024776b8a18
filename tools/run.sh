#!/usr/bin/env bash
# Installs what is missing, builds the program (Release, into build/) and starts
# the tuner. Arguments are passed on to it (see build/harmonimeter --help).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
hm_install_missing_packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target harmonimeter
exec build/harmonimeter "$@"
