#!/usr/bin/env bash
# Builds Kelto for 64-bit ARM Linux on an x86-64 Debian 12 machine: every module, the LV2 bundle,
# the tools and (unless -DKELTO_TESTS=OFF is given) the tests, which run under qemu-user-static.
# build-arm64.sh [BUILD_DIR [cmake options...]] (default build/arm64); KELTO_TARGET names one
# target to build instead of all (the ARM test stage builds arm64_suite). Installs what it needs:
# the cross compiler, the emulator and the arm64 libraries through Debian's multiarch.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/arm64}
[ $# -eq 0 ] || shift

host_packages=(cmake make pkgconf-bin help2man gzip dpkg-dev g++-aarch64-linux-gnu qemu-user-static)
arm64_packages=(
  libpng-dev zlib1g-dev libx11-dev libxtst-dev libcairo2-dev libfontconfig-dev
  libsndfile1-dev libfftw3-dev lv2-dev liblilv-dev libgtk-3-dev libsuil-dev libjack-jackd2-dev
  libgtest-dev libgmock-dev
)

missing=()
for p in "${host_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
for p in "${arm64_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p:arm64" 2>/dev/null | grep -q "install ok installed" || missing+=("$p:arm64")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "build-arm64.sh: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  # An arm64 library must have the same version as its amd64 twin: apt upgrades the twin with it.
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=${KELTO_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake "$@" >/dev/null
cmake --build "$dir" -j "$jobs" ${KELTO_TARGET:+--target "$KELTO_TARGET"}
