#!/usr/bin/env bash
# Installs the Debian packages that building, testing, packaging and the demo need.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libpng-dev zlib1g-dev libx11-dev libxtst-dev libcairo2-dev libfontconfig-dev fonts-liberation2
  libsndfile1-dev libfftw3-dev sox
  lv2-dev liblilv-dev lilv-utils sordi libgtk-3-dev libsuil-dev
  swh-plugins ladspa-sdk
  xvfb xauth x11-utils xdotool
  jalv jackd2 libjack-jackd2-dev ardour qtractor
  clang libclang-rt-dev
  g++-mingw-w64-x86-64-posix wine64
  help2man dpkg-dev man-db lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps.sh: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
