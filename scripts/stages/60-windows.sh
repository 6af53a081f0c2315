#!/usr/bin/env bash
# Stage: the Windows cross build (mingw-w64) and its tests under wine; it runs the Linux build's
# host tools from build/release.
set -euo pipefail
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
# A wine prefix of our own for this run; its application-data folder holds the DLL's user data
# file. No prompt for the .NET and HTML engines that wine would offer to download.
export WINEPREFIX=$(mktemp -d "${KELTO_TEST_TMP:-/tmp}/wine.XXXXXX") WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
# wineserver outlives the programs by a few seconds unless told to go.
trap '"$(dirname "$wine")/wineserver" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
"$wine" wineboot -i >/dev/null 2>&1
./scripts/build.sh build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKELTO_LINUX_BUILD="$PWD/build/release"
cd build/windows
ctest --output-on-failure
