#!/usr/bin/env bash
# Builds the Debian package: a Release build installed under /usr (into
# build-package/, or $HM_PACKAGE_DIR), packed by CPack with the dependencies
# dpkg-shlibdeps finds in the program and in its SDL module. Prints the
# package's path and its dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${HM_PACKAGE_DIR:-build-package}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DHM_TESTS=OFF -DHM_BENCH=OFF
cmake --build "$build" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target harmonimeter harmonimeter-sdl
(cd "$build" && cpack -G DEB)
package="$(ls "$build"/harmonimeter_*.deb | head -1)"
echo "$package"
dpkg-deb --field "$package" Depends
dpkg-deb --contents "$package" | awk '{ print $6 }' | grep -v '/$'
