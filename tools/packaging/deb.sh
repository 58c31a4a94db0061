#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages (movrik-kota and movrik-kota-data) from this tree as Debian builds
# its games: debhelper, dpkg-buildflags' hardening, and a build that gives the same bytes each
# time. The source is copied first, since dpkg-buildpackage writes its packages beside the tree.
#
#   tools/packaging/deb.sh OUT      (OUT/movrik-kota_*.deb, OUT/movrik-kota-data_*.deb, .changes)
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUT" >&2; exit 2; }
here=$(cd "$(dirname "$0")/../.." && pwd)
out=$(realpath -m "$1")
version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
src=$out/src/movrik-kota-$version
rm -rf "$out/src"
mkdir -p "$src"
if git -C "$here" rev-parse --git-dir >/dev/null 2>&1; then
  # What is in the tree now, committed or not, without what git ignores (the builds).
  (cd "$here" && git ls-files -z --cached --others --exclude-standard |
     xargs -0 -I{} sh -c '[ -e "{}" ] && printf "%s\0" "{}" || true' |
     tar --null -T - -cf -) | tar -xf - -C "$src"
else
  tar -C "$here" --exclude=./build -cf - . | tar -xf - -C "$src"
fi
rm -f "$out"/movrik-kota*_"$version"_*.deb "$out"/movrik-kota_"$version"_*.changes \
      "$out"/movrik-kota_"$version"_*.buildinfo
(cd "$src" && DEB_BUILD_OPTIONS="parallel=${MK_JOBS:-6} ${DEB_BUILD_OPTIONS:-}" \
   dpkg-buildpackage -b --no-sign >"$out/build.log" 2>&1) ||
  { tail -40 "$out/build.log" >&2; echo "deb.sh: the package build failed; all of it is in $out/build.log" >&2; exit 1; }
mv "$out/src"/*.deb "$out/src"/*.changes "$out/src"/*.buildinfo "$out/"
rm -rf "$out/src"
ls "$out"/*.deb
