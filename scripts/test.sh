#!/usr/bin/env bash
# Runs the test stages, each an executable scripts/stages/NN-name.sh, in the order of their file
# names: test.sh [STAGE...] runs the named ones only (the name without its number: release windows).
# Every stage runs even when an earlier one fails; a table of the stages and a closing
# "stages: N passed, M failed" line end the run, and the exit status is non-zero if any failed.
# Each stage gets KELTO_JOBS, DISPLAY (a private X server unless one is given), its own empty
# KELTO_TEST_TMP and a HOME inside it; whatever it leaves running is stopped when it ends.
set -uo pipefail
cd "$(dirname "$0")/.."

shopt -s nullglob
stages=()
while IFS= read -r file; do stages+=("$file"); done < <(printf '%s\n' scripts/stages/[0-9]*.sh | LC_ALL=C sort)
stage_name() { local base=${1##*/}; base=${base%.sh}; echo "${base#*-}"; }

if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: scripts/test.sh [STAGE...]"
  echo "stages:"; for s in "${stages[@]}"; do echo "  $(stage_name "$s")"; done
  exit 0
fi
chosen=()
for wanted in "$@"; do
  found=
  for s in "${stages[@]}"; do [ "$(stage_name "$s")" = "$wanted" ] && found=$s; done
  [ -n "$found" ] || { echo "test.sh: no stage named '$wanted' (see test.sh --help)" >&2; exit 2; }
  chosen+=("$found")
done
[ $# -gt 0 ] || chosen=("${stages[@]}")
[ ${#chosen[@]} -gt 0 ] || { echo "test.sh: no stages in scripts/stages" >&2; exit 2; }

./scripts/deps.sh || exit 1

export KELTO_JOBS=${KELTO_JOBS:-$(nproc 2>/dev/null || echo 2)}
run_tmp=$(mktemp -d /tmp/kelto-test.XXXXXX)
xvfb_pid= stage_pid=

# Stops every process of a stage's session (its process group and the groups its tests made), first
# politely, then for good; prints the ones that were still there.
stop_session() {
  local sid=$1 left
  left=$(ps -eo pid=,sid=,stat=,args= | awk -v s="$sid" '$2 == s && $3 !~ /^Z/ { $2 = $3 = ""; print }')
  [ -n "$left" ] || return 0
  echo "test.sh: the stage left these running; stopping them:"; echo "$left"
  awk '{ print $1 }' <<<"$left" | xargs -r kill -TERM 2>/dev/null
  sleep 1
  ps -eo pid=,sid= | awk -v s="$sid" '$2 == s { print $1 }' | xargs -r kill -KILL 2>/dev/null
  return 0
}
cleanup() {
  if [ -n "$stage_pid" ]; then
    kill -TERM -- "-$stage_pid" 2>/dev/null
    stop_session "$stage_pid"
  fi
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  rm -rf "$run_tmp"
}
trap cleanup EXIT
trap 'echo "test.sh: interrupted" >&2; exit 130' INT TERM HUP

# The editor tests need an X server: a private one unless a display is given. The server picks a
# free display number itself and writes it once it accepts connections, so two runs cannot race.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  mkfifo "$run_tmp/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$run_tmp/display" >"$run_tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if read -r -t 30 number <"$run_tmp/display"; then
    export DISPLAY=:$number
  else
    echo "test.sh: Xvfb did not start:" >&2; cat "$run_tmp/xvfb.log" >&2
    exit 1
  fi
fi
echo "test.sh: ${#chosen[@]} stage(s), $KELTO_JOBS jobs, display ${DISPLAY:-none}"

names=() results=() times=()
failed=0
for stage in "${chosen[@]}"; do
  name=$(stage_name "$stage")
  echo; echo "== stage $name ($stage)"
  export KELTO_TEST_TMP=$run_tmp/$name
  mkdir -p "$KELTO_TEST_TMP/home"
  start=$SECONDS
  # A session of its own (setsid does not fork here: a background job of a script is no group
  # leader), so its id names everything the stage starts.
  HOME=$KELTO_TEST_TMP/home XDG_CONFIG_HOME= setsid "./$stage" </dev/null &
  stage_pid=$!
  wait "$stage_pid"
  status=$?
  stop_session "$stage_pid"
  stage_pid=
  rm -rf "$KELTO_TEST_TMP"
  names+=("$name") times+=($((SECONDS - start)))
  if [ "$status" -eq 0 ]; then results+=(passed); else results+=("failed ($status)"); failed=$((failed + 1)); fi
done

echo
printf '%-16s %-12s %8s\n' stage result seconds
for i in "${!names[@]}"; do printf '%-16s %-12s %8s\n' "${names[$i]}" "${results[$i]}" "${times[$i]}"; done
echo "stages: $(( ${#names[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
