# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian packages the project needs, in three lists, and the helpers that
# install the missing ones and pick the build's parallelism. Sourced by
# tools/run.sh, tools/test.sh, tools/package.sh and .ci/run.

# Building and running: the compiler, CMake, the libraries, the console font
# the glyphs are made from, ImageMagick for the icons, gzip for the manual page.
# (Eigen is the page's FFT; natively it is built beside FFTW for their comparison.)
HM_BUILD_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libasound2-dev libx11-dev libpng-dev zlib1g-dev libcli11-dev libsndfile1-dev console-data
  libfftw3-dev libeigen3-dev imagemagick gzip
)
# The test suite and the package checks: GoogleTest and Google Benchmark, a
# virtual X server and tools to drive and read it, sox and Python 3 (its own
# wave module) for the WAV files, a sound server of the test's own (the capture
# devices and their monitors), the
# Debian packaging tools and validators, a synthesiser and its sound font for
# the listener's recordings, and the page's build (emscripten, whose optimizer
# needs Debian's acorn) and browser (chromium).
HM_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils sox python3 pulseaudio
  dpkg-dev lintian desktop-file-utils appstream man-db bash-completion
  fluidsynth fluid-soundfont-gm musescore-general-soundfont-small
  emscripten node-acorn chromium
)
# What tools/web.sh needs to build the page: the native glyph generator's
# compiler and zlib, the console font, CMake, emscripten and Eigen (the page's FFT).
HM_WEB_PACKAGES=(build-essential cmake zlib1g-dev console-data emscripten node-acorn libeigen3-dev)
# The detector's benchmark (bench/detector/compare.sh, not part of the
# tests): the packaged pitch detectors it is measured against, and the sound
# banks and second synthesiser (timidity, with freepats' recorded patches)
# whose guitars the detector was never tuned on.
HM_BENCH_PACKAGES=(aubio-tools fluidsynth fluid-soundfont-gm timgm6mb-soundfont musescore-general-soundfont-small csound-soundfont timidity freepats sox python3)
# The fuzz targets: clang and its libFuzzer runtime (.ci/run only).
HM_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Installs those of the given packages that are missing: as root directly, else
# through sudo. Without either it prints the apt-get line that would help and
# exits the script with status 1.
hm_install_missing_packages() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These Debian packages are missing; as root, run:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# How many compile jobs the machine holds: one a core, but no more than one for
# each 1.5 GiB of available memory (a C++20 compile with CLI11 and GoogleTest
# takes up to about that), and at least one. HM_JOBS, when set, is a further
# bound (for a machine shared with others).
hm_jobs() {
  local cores available_kb by_memory
  cores="$(nproc)"
  available_kb="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null)"
  by_memory=$(( ${available_kb:-0} / 1572864 ))
  local jobs=$(( cores < by_memory ? cores : by_memory ))
  if [ -n "${HM_JOBS:-}" ] && [ "$HM_JOBS" -lt "$jobs" ]; then jobs="$HM_JOBS"; fi
  echo $(( jobs < 1 ? 1 : jobs ))
}

# npm for the page's test: the one that comes with Node.js, or else Debian's.
hm_install_npm() {
  command -v npm >/dev/null 2>&1 || hm_install_missing_packages npm
}
