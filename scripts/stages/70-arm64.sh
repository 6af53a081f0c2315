#!/usr/bin/env bash
# Stage: the 64-bit ARM cross build (scripts/build-arm64.sh: every module, the LV2 bundle, the
# tools) and, under qemu-aarch64-static, the ARM suite (tests/arm64/Suite.cmake names the programs
# and why) with the render matrix compared against the x86-64 build in build/release. The package
# test's install takes what arm64_suite built instead of building every test program first.
set -euo pipefail
[ -x build/release/tools/kelto-raw/kelto-raw ] && [ -f build/release/Kelto.so ] ||
  ./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
KELTO_TARGET=arm64_suite ./scripts/build-arm64.sh build/arm64 -DKELTO_TESTS=ON -DKELTO_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DKELTO_X86_64_BUILD="$PWD/build/release"
cd build/arm64
ctest -j "${KELTO_JOBS:-2}" --output-on-failure -R '^Arm64\.'
