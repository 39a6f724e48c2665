#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quorvel
# need, and only those that are missing. `apt-get update` runs first whenever
# something has to be installed.
#
#   scripts/setup-debian.sh run    what building and starting the program needs
#   scripts/setup-debian.sh test   that, plus the test tools and Z80 reference tools
#   scripts/setup-debian.sh fuzz   what building and running the fuzz targets needs
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-liberation2
  # The simulator's Z80 and the PNG pictures of its screen.
  libz80ex-dev libpng-dev
)
test_packages=(
  googletest libgtest-dev libbenchmark-dev
  # Independent Z80 tools the data files are checked against.
  binutils-z80 z80asm pasmo
  # The TI file library, which the .8xp reader and writer are checked against.
  libtifiles-dev
  # Screenshots of the real window.
  xvfb xauth
  # The desktop entry's checker.
  desktop-file-utils
)

fuzz_packages=(cmake ninja-build clang libclang-rt-14-dev libz80ex-dev libpng-dev)

case "${1:-test}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  fuzz) wanted=("${fuzz_packages[@]}") ;;
  *) echo "usage: $0 [run|test|fuzz]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
