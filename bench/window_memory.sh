#!/bin/sh
# SPDX-License-Identifier: MIT
# Peak resident memory of a windowed journey on a virtual X display: splash, login bonus,
# title, start, lever until a freeze (mode 1/2), result, back to the title. Measured through GL
# (the display's software driver here) and with the game's own CPU renderer (as on a machine
# without a GPU), and headless beside them; each window's floor beside it, an empty SDL window
# of the same kind (bench_empty_window) left open for a second.
# Usage: bench/window_memory.sh [GAME_EXE]   (MK_EMPTY_WINDOW: the floor's program)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey.sh"
exe=$(realpath "${1:-build/release/game/movrik-kota}")
empty=$(realpath "${MK_EMPTY_WINDOW:-$(dirname "$exe")/../bench/bench_empty_window}")
dir=$(mktemp -d /tmp/mk-memory-XXXXXX)
trap 'rm -rf "$dir"' EXIT
journey_script "$dir/journey.txt" 12 0.3 share
mode_half_save
cat > "$dir/measure.sh" <<INNER
dir='$dir'
. '$here/journey.sh'
run() {
    fresh_data
    /usr/bin/time -f '%M' -o "$dir/peak" "\$@" --seed 7 --data-dir "$dir/data" \
        --script "$dir/journey.txt" > /dev/null 2> "$dir/err" || { cat "$dir/err" >&2; exit 1; }
    echo \$((\$(cat "$dir/peak") / 1024))
}
# A journey that went another way than planned measures nothing worth comparing.
check() { case "\$1" in ''|*[!0-9]*) echo "the journey failed" >&2; exit 1;; esac; }
floor() {
    /usr/bin/time -f '%M' -o "$dir/peak" "$empty" --renderer \$1 --seconds 1 > /dev/null 2>&1
    echo \$((\$(cat "$dir/peak") / 1024))
}
gl=\$(run "$exe" --size 576x1024 --renderer gl)
soft=\$(run "$exe" --size 576x1024 --renderer cpu)
headless=\$(run "$exe" --headless)
for v in "\$gl" "\$soft" "\$headless"; do check "\$v"; done
egl=\$(floor gl)
ecpu=\$(floor cpu)
echo "journey peak RSS: GL window \${gl} MB (empty GL window \${egl} MB), CPU-drawn window \${soft} MB (empty \${ecpu} MB), headless \${headless} MB"
INNER
xvfb-run -a -s '-screen 0 1280x1024x24' sh "$dir/measure.sh"
