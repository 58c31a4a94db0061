#!/bin/sh
# SPDX-License-Identifier: MIT
# On a copy of this tree with no build, runs exactly `./play.sh` (stopped once the game has
# started) and then exactly the README's lines for an install without a package, with HOME in
# a scratch folder. The installed game must play from another folder, and its manual page name
# the folder the assets went to.
#
#   readme_install.sh SOURCE_DIR
set -eu
src=$(cd "$1" && pwd)
tmp=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree=$tmp/tree
mkdir "$tree"
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
   xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
   tar --null -T - -cf -) | tar -xf - -C "$tree"

# The README's block after "Without a package": its indented lines, as they are.
awk '/^Without a package/ { on = 1; next }
     on && /^    / { sub(/^    /, ""); print; got = 1; next }
     on && got && !/^    / { exit }' "$tree/README.md" >"$tmp/readme.sh"
[ -s "$tmp/readme.sh" ] || fail "no install lines after \"Without a package\" in the README"

# A compiler cache, when there is one, only saves time: play.sh is run as it is.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
export HOME=$tmp/home SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
mkdir "$HOME"
cd "$tree"
# The game opens a window: on a virtual display of its own.
command -v xvfb-run >/dev/null || fail "xvfb-run is missing (tools/deps.sh installs xvfb)"
xvfb-run -a ./play.sh >"$tmp/play.txt" 2>&1 &
pid=$!
# play.sh ends by becoming the game: wait for that, then stop it.
game=$tree/build/release/game/movrik-kota
running() {
  for p in $(pgrep -x movrik-kota); do
    [ "$(readlink "/proc/$p/exe")" = "$game" ] && echo "$p"
  done
  true
}
waited=0
until [ -n "$(running)" ]; do
  kill -0 "$pid" 2>/dev/null || fail "./play.sh ended before the game started: $(tail -20 "$tmp/play.txt")"
  waited=$((waited + 1))
  [ "$waited" -lt 1800 ] || fail "./play.sh did not start the game in 15 minutes"
  sleep 0.5
done
sleep 2
kill $(running)
wait "$pid" 2>/dev/null || true
pid=

sh -e "$tmp/readme.sh" >"$tmp/install.txt" 2>&1 || fail "the README's install lines: $(cat "$tmp/install.txt")"
prefix=$HOME/.local
mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
printf 'wait 3\nquit\n' >script.txt
"$prefix/bin/movrik-kota" --headless --script script.txt --data-dir "$tmp/saves" >out.txt 2>err.txt ||
  fail "the installed game: $(cat err.txt)"
if grep -E "no asset folder|not found" err.txt; then fail "the installed game misses assets"; fi
gzip -dc "$prefix/share/man/man6/movrik-kota.6.gz" |
  grep -qF "$(echo "$prefix/share/movrik-kota/assets" | sed 's/-/\\-/g')" ||
  fail "the manual page does not name $prefix/share/movrik-kota/assets"
echo "the README's install works after ./play.sh"
