#!/usr/bin/env bash
# Stage: fuzzing the VST2 module and the LV2 plug-in's atom input with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, each from its committed corpus for a fixed budget.
set -euo pipefail
found=$(mktemp -d "${KELTO_TEST_TMP:-/tmp}/fuzz.XXXXXX")
trap 'rm -rf "$found"' EXIT
./scripts/fuzz-build.sh kelto_fuzz kelto_lv2_fuzz
# The run starts with every committed input (earlier crashes among them), then tries new ones.
mkdir "$found/vst" "$found/lv2"
build/fuzz/tests/fuzz/kelto_fuzz -runs=400000 -max_total_time=40 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$PWD/build/fuzz/" "$found/vst" tests/fuzz/corpus
# The LV2 plug-in's atom input, in the same configuration, for a shorter budget.
build/fuzz/tests/fuzz-lv2/kelto_lv2_fuzz -max_total_time=30 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$PWD/build/fuzz/" "$found/lv2" tests/fuzz-lv2/corpus
