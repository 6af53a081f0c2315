#!/usr/bin/env bash
# Stage: fuzzing Kelto.vst3's state calls and parameter points with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, from its committed corpus for a fixed budget (build/fuzz as stage 50
# configures it).
set -euo pipefail
found=$(mktemp -d "${KELTO_TEST_TMP:-/tmp}/fuzz-vst3.XXXXXX")
trap 'rm -rf "$found"' EXIT
./scripts/fuzz-build.sh kelto_vst3_fuzz
build/fuzz/tests/fuzz-vst3/kelto_vst3_fuzz -max_total_time=30 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$PWD/build/fuzz/" "$found" tests/fuzz-vst3/corpus
