#!/usr/bin/env bash
# Builds fuzz targets in build/fuzz: clang, libFuzzer's coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer, without the editor (every instance would decode its pictures, which
# costs more than the calls themselves; the validator drives the editor with any value).
# fuzz-build.sh TARGET...
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTO_SANITIZE=ON -DKELTO_BENCH=OFF -DKELTO_GUI=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=$PWD/tests/fuzz/coverage-ignore.txt" >/dev/null
cmake --build build/fuzz -j "${KELTO_JOBS:-2}" --target "$@"
