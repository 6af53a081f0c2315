#!/usr/bin/env bash
# Builds the release configuration and makes the Debian package and the tarball of the installed
# tree: package.sh [--arm64] [BUILD_DIR] (default build/package, or build/package-arm64 for the
# 64-bit ARM cross build that --arm64 makes with scripts/build-arm64.sh); both land in BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=amd64 processor=x86_64
if [ "${1:-}" = "--arm64" ]; then
  arch=arm64 processor=aarch64
  shift
fi
# Tests and benchmarks are not installed: a folder of their own keeps build/release as it was.
if [ "$arch" = arm64 ]; then
  dir=${1:-build/package-arm64}
  ./scripts/build-arm64.sh "$dir" -DKELTO_TESTS=OFF -DKELTO_BENCH=OFF
else
  ./scripts/deps.sh
  dir=${1:-build/package}
  ./scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DKELTO_TESTS=OFF -DKELTO_BENCH=OFF
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
rm -f "$dir"/kelto_*.deb "$dir"/kelto-*.tar.gz
# dpkg-shlibdeps takes the dependencies from the binaries of the architecture it is told: for arm64
# it reads them with aarch64-linux-gnu-objdump and finds their libraries among the arm64 packages.
(cd "$dir" && DEB_HOST_ARCH=$arch cpack --config CPackConfig.cmake >/dev/null)

deb=$dir/kelto_${version}_${arch}.deb
tarball=$dir/kelto-${version}-linux-${processor}.tar.gz
[ -f "$deb" ] && [ -f "$tarball" ] || { echo "package.sh: cpack made no $deb and $tarball" >&2; exit 1; }
dpkg-deb --field "$deb" Package Version Architecture Depends
echo "Debian package: $deb"
echo "Tarball:        $tarball"
