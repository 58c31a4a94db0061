#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian packages twice from this tree and checks them as Debian would: the two
# builds give the same bytes, lintian (pedantic) finds no error and no warning, the program is
# hardened, the metainfo and menu entry validate, the copyright file covers every file, and the
# installed game (unpacked into a scratch root, its fonts linked from the system's) plays.
#
#   package.sh SOURCE_DIR
set -eu
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$src/tools/packaging/deb.sh" "$tmp/a" >/dev/null || fail "the first package build failed"
"$src/tools/packaging/deb.sh" "$tmp/b" >/dev/null || fail "the second package build failed"
for deb in "$tmp"/a/*.deb; do
  cmp "$deb" "$tmp/b/$(basename "$deb")" || fail "$(basename "$deb") differs between two builds"
done
[ -f "$tmp"/a/movrik-kota-data_*_all.deb ] || fail "no architecture-independent data package"
dpkg-deb -f "$tmp"/a/movrik-kota_*.deb Depends | grep -q 'movrik-kota-data (= ' ||
  fail "the program package does not depend on its data package"

lintian --fail-on error,warning --info --pedantic "$tmp"/a/movrik-kota_*.changes >"$tmp/lintian.txt" 2>&1 ||
  fail "lintian: $(cat "$tmp/lintian.txt")"
# Any tag left (info or pedantic) is one the notes explain; a new one shows here.
grep -E '^[IPXO]: ' "$tmp/lintian.txt" >&2 || true

root=$tmp/root
for deb in "$tmp"/a/movrik-kota_*.deb "$tmp"/a/movrik-kota-data_*.deb; do
  dpkg-deb -x "$deb" "$root"
done
# The checks Debian's dpkg-buildflags hardening covers on this release (it does not add
# control-flow protection).
hardening-check --nocfprotection "$root/usr/games/movrik-kota" >"$tmp/hardening.txt" ||
  fail "hardening-check: $(cat "$tmp/hardening.txt")"
appstreamcli validate-tree --no-net --pedantic "$root" >"$tmp/appstream.txt" 2>&1 ||
  fail "appstreamcli validate-tree: $(cat "$tmp/appstream.txt")"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
gzip -dc "$root/usr/share/man/man6/movrik-kota.6.gz" | grep -qF '/usr/share/movrik\-kota/assets' ||
  fail "the manual page does not name /usr/share/movrik-kota/assets"

# The fonts are links into Debian's font packages, relative as policy wants; in the scratch root
# they resolve through a link to the system's fonts.
ln -s /usr/share/fonts "$root/usr/share/fonts"
"$src/tests/install/check_copyright.py" --copyright "$root/usr/share/doc/movrik-kota/copyright" \
  --fonts "$src/assets/fonts.tsv" --tree "usr=$root/usr" || fail "the copyright file"
cmp -s "$root/usr/share/doc/movrik-kota/copyright" "$root/usr/share/doc/movrik-kota-data/copyright" ||
  fail "the two packages carry different copyright files"

mkdir "$tmp/play"
cd "$tmp/play"
printf 'wait 6\nshot title.png\nquit\n' >script.txt
status=0
"$root/usr/games/movrik-kota" --headless --seed 7 --script script.txt --data-dir "$tmp/saves" \
  >out.txt 2>err.txt || status=$?
[ "$status" -eq 0 ] || fail "the packaged game ended with $status: $(cat err.txt)"
if grep -E "no asset folder|not found|font" err.txt; then fail "the packaged game misses assets"; fi
[ "$(wc -c <title.png)" -gt 100000 ] || fail "the title shot is too small to show the title"
echo "packages in $tmp/a are reproducible and clean"
