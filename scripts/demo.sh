#!/usr/bin/env bash
# Builds Kelto, installs the module where Linux hosts look for VST plug-ins, and shows it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DKELTO_TESTS=OFF -DKELTO_BENCH=OFF

mkdir -p "$HOME/.vst"
install -m 0755 build/release/Kelto.so "$HOME/.vst/Kelto.so"
echo "Installed $HOME/.vst/Kelto.so"
build/release/tools/kelto-info/kelto-info "$HOME/.vst/Kelto.so"
