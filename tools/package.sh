#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package build/harmonimeter_<version>_<arch>.deb (into
# $HM_BUILD_DIR instead of build/ when set). The program is built afresh in a
# folder of its own, build/deb/, in Release with Debian's hardening flags and
# without the tests or benchmarks; CPack makes the package, its dependencies
# computed from the binary by dpkg-shlibdeps. Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
hm_install_missing_packages "${HM_BUILD_PACKAGES[@]}" dpkg-dev
out="${HM_BUILD_DIR:-build}"
work="$out/deb"
rm -rf "$work"
mkdir -p "$out"
# CMake takes CXXFLAGS and LDFLAGS from the environment; the preprocessor's
# flags (_FORTIFY_SOURCE) go with the compiler's. All of Debian's hardening
# (bindnow too); no compiler ident section, which CPack's strip would leave.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS) -fno-ident"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
# The SDL module goes where Debian keeps a package's private libraries,
# /usr/lib/<multiarch>/harmonimeter/ (outside the linker's folders: no ldconfig).
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
cmake -S . -B "$work" -DCMAKE_BUILD_TYPE=Release -DHM_TESTS=OFF -DHM_BENCH=OFF -DCMAKE_INSTALL_LIBDIR="lib/$multiarch"
cmake --build "$work" -j "$(hm_jobs)"
(cd "$work" && cpack -G DEB)
shopt -s nullglob
packages=("$work"/harmonimeter_*.deb)
[ ${#packages[@]} -eq 1 ] || { echo "expected one package in $work, found ${#packages[@]}" >&2; exit 1; }
mv "${packages[0]}" "$out/"
echo "$out/$(basename "${packages[0]}")"
