#!/usr/bin/env bash
# Stage: fuzzing the core's state loader (the blob VST3 and CLAP hosts hand back) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, from its committed corpus for a fixed budget.
set -euo pipefail
found=$(mktemp -d "${KELTO_TEST_TMP:-/tmp}/fuzz-state.XXXXXX")
trap 'rm -rf "$found"' EXIT
./scripts/fuzz-build.sh kelto_state_fuzz
# The run starts with every committed input (valid blobs and earlier crashes), then tries new ones;
# a blob is 3816 bytes, so inputs may be a little longer than that.
build/fuzz/tests/fuzz-state/kelto_state_fuzz -runs=2000000 -max_total_time=30 -max_len=4096 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$PWD/build/fuzz/" "$found" tests/fuzz-state/corpus
