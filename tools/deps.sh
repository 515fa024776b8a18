# Installs the Debian packages the build, the tests and CI need, those missing only.
# Sourced by tools/run.sh and tools/test.sh; works as root (no sudo needed) and
# with sudo otherwise.

HM_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libcli11-dev libsndfile1-dev console-data
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool imagemagick sox
  clang libclang-rt-14-dev
  libfftw3-dev fluidsynth fluid-soundfont-gm
)

hm_install_missing_packages() {
  local missing=() package
  for package in "${HM_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
