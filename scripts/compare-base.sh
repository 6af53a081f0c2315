#!/usr/bin/env bash
# Compares this tree's VST2 module and LV2 bundle with those of an earlier commit, bit for bit:
# the earlier commit is built in a temporary git worktree, then this tree's harness (every factory
# program at several block sizes with and without a transport, controllers and automation between
# and inside blocks, suspend and resume, rate and program changes, learn) and kelto-raw (every
# program, block sizes from 1 to 4096 frames, other rates, a running transport) render through both
# builds' binaries, and every output file must be the same bytes.
#   compare-base.sh [COMMIT [BUILD-DIR]]   (defaults: 6f62c06, build/release)
# Needs the commit's history (not a shallow clone). Exit status 0 when every render is identical.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-6f62c06}
build=${2:-build/release}
jobs=${KELTO_JOBS:-4}
work=$(mktemp -d "${TMPDIR:-/tmp}/kelto-base.XXXXXX")
cleanup() {
  git worktree remove --force "$work/tree" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "compare-base: building $base ($(git log -1 --format=%s "$base" | cut -c1-60)...)"
git worktree add --detach "$work/tree" "$base" >/dev/null 2>&1
cmake -S "$work/tree" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DKELTO_TESTS=OFF -DKELTO_BENCH=OFF >/dev/null
cmake --build "$work/build" -j "$jobs" >/dev/null

echo "compare-base: building this tree in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" --target Kelto Kelto_dsp kelto-raw test_harness >/dev/null

# An LV2_PATH that holds the earlier bundle alone, as the harness's own holds this tree's.
mkdir -p "$work/lv2-path" "$work/config" "$work/harness-base" "$work/harness-now" "$work/raw-base" "$work/raw-now"
ln -s "$work/build/Kelto.lv2" "$work/lv2-path/Kelto.lv2"
export XDG_CONFIG_HOME=$work/config KELTO_SEED=20261224

# Each run also compares the other formats with its VST2 module (later formats are always this
# tree's); its verdict is reported.
harness() {
  local out=$1; shift
  if env "$@" KELTO_HARNESS_RENDERS="$out" "$build/tests/harness/test_harness" \
       --gtest_filter='*EveryFormatRendersTheReferenceBits*' >"$out.log" 2>&1; then
    echo "compare-base: harness run ($out): every other format equals VST2 in every script"
  else
    echo "compare-base: harness run ($out): failures, see the summary:"; tail -n 20 "$out.log"
  fi
}
harness "$work/harness-base" KELTO_TEST_MODULE="$work/build/Kelto.so" KELTO_TEST_LV2_PATH="$work/lv2-path"
harness "$work/harness-now"
"$build/tools/kelto-raw/kelto-raw" "$work/build/Kelto.so" "$work/raw-base"
"$build/tools/kelto-raw/kelto-raw" "$build/Kelto.so" "$work/raw-now"

# Every file of one side must exist on the other with the same bytes. Only the VST2 and LV2
# renders count: formats that came later are this tree's binaries in both runs.
status=0
compare() {
  local a=$1 b=$2 what=$3 pattern=$4 n=0 differ=0 f
  shopt -s nullglob
  for f in "$a"/$pattern; do
    n=$((n + 1))
    if ! cmp -s "$f" "$b/${f##*/}"; then
      differ=$((differ + 1))
      echo "  differs: $what ${f##*/}"
    fi
  done
  local others=("$b"/$pattern) m
  m=${#others[@]}
  [ "$n" -eq "$m" ] || { echo "  $what: $n files from $base, $m from this tree"; differ=$((differ + 1)); }
  [ "$n" -gt 0 ] || { echo "  $what: no renders"; differ=1; }
  echo "compare-base: $what: $n renders, $differ differ"
  [ "$differ" -eq 0 ] || status=1
}
compare "$work/harness-base" "$work/harness-now" "harness (VST2)" '*.VST2.f32'
compare "$work/harness-base" "$work/harness-now" "harness (LV2)" '*.LV2.f32'
compare "$work/raw-base" "$work/raw-now" "kelto-raw (VST2)" '*.f32'
[ "$status" -eq 0 ] && echo "compare-base: every render is bit-identical to $base" || echo "compare-base: renders differ from $base"
exit "$status"
