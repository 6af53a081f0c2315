#!/usr/bin/env bash
# Builds the release configuration and makes the Debian package and the tarball of the installed
# tree: package.sh [BUILD_DIR] (default build/package); both land in BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
dir=${1:-build/package}
# Tests and benchmarks are not installed: a folder of their own keeps build/release as it was.
./scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DKELTO_TESTS=OFF -DKELTO_BENCH=OFF
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
rm -f "$dir"/kelto_*.deb "$dir"/kelto-*.tar.gz
(cd "$dir" && cpack --config CPackConfig.cmake >/dev/null)

deb=$dir/kelto_${version}_amd64.deb
tarball=$dir/kelto-${version}-linux-x86_64.tar.gz
[ -f "$deb" ] && [ -f "$tarball" ] || { echo "package.sh: cpack made no $deb and $tarball" >&2; exit 1; }
dpkg-deb --field "$deb" Package Version Architecture Depends
echo "Debian package: $deb"
echo "Tarball:        $tarball"
