#!/usr/bin/env bash
# Stage: fuzzing Kelto.clap's host calls (states, event lists, preset keys, value texts) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, from its committed corpus for a fixed budget.
set -euo pipefail
found=$(mktemp -d "${KELTO_TEST_TMP:-/tmp}/fuzz-clap.XXXXXX")
trap 'rm -rf "$found"' EXIT
# The fuzz configuration every fuzz stage shares (build/fuzz).
./scripts/fuzz-build.sh kelto_clap_fuzz
build/fuzz/tests/fuzz-clap/kelto_clap_fuzz -max_total_time=30 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$PWD/build/fuzz/" "$found" tests/fuzz-clap/corpus
