#!/usr/bin/env bash
# Stage: the release build and its whole test suite (later stages may rely on build/release).
set -euo pipefail
./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
cd build/release
ctest --output-on-failure -j "${KELTO_JOBS:-2}"
