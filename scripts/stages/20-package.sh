#!/usr/bin/env bash
# Stage: the Debian package and the tarball, made as scripts/package.sh makes them for a user.
set -euo pipefail
./scripts/package.sh build/package
# The release suite checked the package of its own build; this one must hold the same bytes.
diff <(dpkg-deb --info build/package/kelto_*_amd64.deb md5sums) \
  <(dpkg-deb --info build/release/tests/install/packages/kelto_*_amd64.deb md5sums)
# dpkg checks that the dependencies are installable here, without installing anything (root only).
[ "$(id -u)" -ne 0 ] || dpkg --dry-run --install build/package/kelto_*_amd64.deb >/dev/null
