#!/bin/sh
# SPDX-License-Identifier: MIT
# Time from the start of the program to its first frame in a window, on a virtual X display
# (best of RUNS, in milliseconds): drawn by the GPU renderer (here the system's GL), and without
# a GPU (SDL's software renderer, the game's CPU renderer), with the audio device probed as on a
# player's machine (no dummy driver); the same program's start-up without a window (to its quit)
# beside them, and the first frame against it.
# Usage: bench/window_start.sh [GAME_EXE] [RUNS]
set -eu
exe=$(realpath "${1:-build/release/game/movrik-kota}")
runs=${2:-5}
dir=$(mktemp -d /tmp/mk-start-XXXXXX)
trap 'rm -rf "$dir"' EXIT
printf 'wait 0.2\nquit\n' > "$dir/script.txt"
printf 'quit\n' > "$dir/quit.txt"
cat > "$dir/measure.sh" <<INNER
# The game prints when its first frame went to the window (wall clock, ms); the start is taken
# here, just before the program is started.
# best_window DRIVER: an empty driver lets the game choose (the GPU renderer).
best_window() {
    b=999999
    i=0
    while [ \$i -lt $runs ]; do
        rm -rf "$dir/data"
        s=\$(date +%s%3N)
        SDL_RENDER_DRIVER=\$1 MK_REPORT_FIRST_FRAME=1 "$exe" --size 576x1024 --data-dir "$dir/data" \
            --script "$dir/script.txt" 2> "$dir/err" > /dev/null || true
        f=\$(sed -n 's/^first frame at \([0-9]*\) ms$/\1/p' "$dir/err")
        [ -n "\$f" ] && [ \$((f - s)) -lt \$b ] && b=\$((f - s))
        i=\$((i + 1))
    done
    echo \$b
}
best_headless() {
    b=999999
    i=0
    while [ \$i -lt $runs ]; do
        rm -rf "$dir/data"
        s=\$(date +%s%3N)
        "$exe" --headless --data-dir "$dir/data" --script "$dir/quit.txt" > /dev/null 2>&1
        e=\$(date +%s%3N)
        [ \$((e - s)) -lt \$b ] && b=\$((e - s))
        i=\$((i + 1))
    done
    echo \$b
}
gpu=\$(best_window "")
cpu=\$(best_window software)
headless=\$(best_headless)
echo "first window frame: \$gpu ms; without a GPU: \$cpu ms; headless start to quit: \$headless ms"
awk -v g=\$gpu -v c=\$cpu -v h=\$headless \
    'BEGIN { printf "first frame against the headless start: %.1fx, without a GPU %.1fx\\n", g / h, c / h }'
INNER
xvfb-run -a -s '-screen 0 1280x1024x24' sh "$dir/measure.sh"
