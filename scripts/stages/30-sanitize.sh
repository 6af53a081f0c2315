#!/usr/bin/env bash
# Stage: the AddressSanitizer + UndefinedBehaviorSanitizer build and its whole test suite.
set -euo pipefail
./scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKELTO_SANITIZE=ON -DKELTO_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build/sanitize
ctest --output-on-failure -j "${KELTO_JOBS:-2}"
