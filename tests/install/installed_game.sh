#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and plays the installed game headless from another
# folder: it must find its own assets (no --assets), write its save into the folder it is
# given, and bring its menu entry, icons, metainfo, manual page and licences along.
#
#   installed_game.sh CMAKE BUILD_DIR
set -eu
cmake=$1 build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" || fail "cmake --install: $(cat "$tmp/install.log")"

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
printf 'wait 6\nshot title.png\ndump title.json\nquit\n' >script.txt
status=0
"$tmp/prefix/bin/movrik-kota" --headless --seed 7 --script script.txt --data-dir "$tmp/saves" \
  >out.txt 2>err.txt || status=$?
[ "$status" -eq 0 ] || fail "the installed game ended with $status: $(cat err.txt)"
# Anything missing from the installed tree is reported on stderr (folder, font or picture).
if grep -E "no asset folder|not found|picture " err.txt; then fail "assets missing"; fi
grep -q '"Title_Image_Bg.png"' title.json || fail "the title's background is not in the dump"
[ "$(wc -c <title.png)" -gt 100000 ] || fail "the title shot is too small to show the title"
[ -s "$tmp/saves/Data_Mode.plist" ] || fail "no save in the given data folder"
[ ! -e Data_Mode.plist ] || fail "a save in the working folder"

share=$tmp/prefix/share
for f in applications/org.example.MovrikKota.desktop metainfo/org.example.MovrikKota.metainfo.xml \
         man/man6/movrik-kota.6.gz doc/movrik-kota/copyright doc/movrik-kota/changelog.gz \
         movrik-kota/assets/fonts/default-LICENSE.txt; do
  [ -s "$share/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256 512; do
  [ -s "$share/icons/hicolor/${size}x${size}/apps/movrik-kota.png" ] || fail "no ${size}px icon"
done
gzip -dc "$share/man/man6/movrik-kota.6.gz" >man.txt
grep -q 'headless' man.txt || fail "the manual page lacks the options"
# Its FILES section names the folder this install put the assets in, whatever the configured prefix.
grep -qF "$(echo "$share/movrik-kota/assets" | sed 's/-/\\-/g')" man.txt ||
  fail "the manual page names another asset folder: $(grep -A1 -F 'assets' man.txt | head -3)"
"$(dirname "$0")/check_copyright.py" --copyright "$share/doc/movrik-kota/copyright" \
  --fonts "$(dirname "$0")/../../assets/fonts.tsv" --tree "usr=$tmp/prefix" ||
  fail "the copyright file does not cover what was installed"
[ ! -e "$share/movrik-kota/assets/CMakeFiles" ] || fail "build system files in the asset tree"
echo "installed game runs from $tmp/prefix"
