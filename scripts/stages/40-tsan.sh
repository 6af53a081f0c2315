#!/usr/bin/env bash
# Stage: the ThreadSanitizer build and the threading tests.
set -euo pipefail
jobs=${KELTO_JOBS:-2}
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTO_TSAN=ON -DKELTO_BENCH=OFF >/dev/null
targets="Kelto test_validator Kelto_dsp test_lv2_state"
[ -n "${DISPLAY:-}" ] && targets="$targets test_validator_editor"
cmake --build build/tsan -j "$jobs" --target $targets
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cd build/tsan
ctest --output-on-failure -j "$jobs" -R '^(Threads|Instances)\.'
