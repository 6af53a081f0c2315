#!/usr/bin/env bash
# Installs the dependencies, builds the release and the sanitizer configurations and runs every test,
# and makes and checks the Debian package and the tarball.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

# The editor tests need an X server; start a private one unless a display is given.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

# Each test gets its own configuration folder, so no test touches the user's own.
export KELTO_TEST_TMP=$(mktemp -d)
export HOME=$KELTO_TEST_TMP/home XDG_CONFIG_HOME=
mkdir -p "$HOME"

echo "== release build"
./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
(cd build/release && ctest --output-on-failure -j "$jobs")

echo "== Debian package and tarball, made as scripts/package.sh makes them for a user"
./scripts/package.sh build/package
# The release suite checked the package of its own build; this one must hold the same bytes.
diff <(dpkg-deb --info build/package/kelto_*_amd64.deb md5sums) \
  <(dpkg-deb --info build/release/tests/install/packages/kelto_*_amd64.deb md5sums)
# dpkg checks that the dependencies are installable here, without installing anything (root only).
[ "$(id -u)" -ne 0 ] || dpkg --dry-run --install build/package/kelto_*_amd64.deb >/dev/null

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
./scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKELTO_SANITIZE=ON -DKELTO_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build/sanitize && ctest --output-on-failure -j "$jobs")

echo "== ThreadSanitizer build: the threading tests"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTO_TSAN=ON -DKELTO_BENCH=OFF >/dev/null
targets="Kelto test_validator"
[ -n "${DISPLAY:-}" ] && targets="$targets test_validator_editor"
cmake --build build/tsan -j "$jobs" --target $targets
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
(cd build/tsan && ctest --output-on-failure -j "$jobs" -R '^(Threads|Instances)\.')

echo "== Fuzzing with clang, AddressSanitizer and UndefinedBehaviorSanitizer"
# Without the editor: every instance would decode its pictures, which costs more than the calls
# themselves; the validator drives the editor with any parameter value in the X server.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTO_SANITIZE=ON -DKELTO_BENCH=OFF -DKELTO_GUI=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=$PWD/tests/fuzz/coverage-ignore.txt" >/dev/null
cmake --build build/fuzz -j "$jobs" --target kelto_fuzz
fuzzer=$PWD/build/fuzz/tests/fuzz/kelto_fuzz
corpus=$PWD/tests/fuzz/corpus
found=$(mktemp -d)
# The run starts with every committed input (earlier crashes among them), then tries new ones
# for a fixed budget.
"$fuzzer" -runs=400000 -max_total_time=60 -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$PWD/build/fuzz/" "$found" "$corpus"

# The LV2 plug-in's atom input, in the same configuration, for a shorter budget.
cmake --build build/fuzz -j "$jobs" --target kelto_lv2_fuzz
lv2_fuzzer=$PWD/build/fuzz/tests/fuzz-lv2/kelto_lv2_fuzz
lv2_found=$(mktemp -d)
"$lv2_fuzzer" -max_total_time=45 -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$PWD/build/fuzz/" "$lv2_found" "$PWD/tests/fuzz-lv2/corpus"

echo "== Windows cross build (mingw-w64) and its tests under wine"
# A wine prefix of our own for this run; its application-data folder holds the DLL's user data file.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
# No prompt for the .NET and HTML engines that wine would offer to download.
export WINEPREFIX=$(mktemp -d) WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
# Replaces the X server's trap, so it stops that server too.
trap '"$(dirname "$wine")/wineserver" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; [ -z "${xvfb_pid:-}" ] || kill $xvfb_pid 2>/dev/null || true' EXIT
"$wine" wineboot -i >/dev/null 2>&1
./scripts/build.sh build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKELTO_LINUX_BUILD="$PWD/build/release"
(cd build/windows && ctest --output-on-failure)
