#!/usr/bin/env bash
# Stage: fuzzing Kelto.clap's host calls (states, event lists, preset keys, value texts) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, from its committed corpus for a fixed budget.
set -euo pipefail
jobs=${KELTO_JOBS:-2}
found=$(mktemp -d "${KELTO_TEST_TMP:-/tmp}/fuzz-clap.XXXXXX")
trap 'rm -rf "$found"' EXIT
# The configuration of the fuzz stage before it (build/fuzz), so the two share one build.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTO_SANITIZE=ON -DKELTO_BENCH=OFF -DKELTO_GUI=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=$PWD/tests/fuzz/coverage-ignore.txt" >/dev/null
cmake --build build/fuzz -j "$jobs" --target kelto_clap_fuzz
build/fuzz/tests/fuzz-clap/kelto_clap_fuzz -max_total_time=45 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$PWD/build/fuzz/" "$found" tests/fuzz-clap/corpus
