#!/bin/sh
# SPDX-License-Identifier: MIT
# The cost of a still screen in a window on a virtual X display, drawn by the CPU renderer (no
# GPU) and through OpenGL (Mesa's software rasteriser stands in for a GPU there, so every frame
# it draws costs this process real CPU): two runs of the same script that differ only in how
# long the game screen stays still, and the share of a core that the extra seconds cost.
# Usage: bench/idle_window.sh [GAME_EXE] [SECONDS]   (MK_RENDER_DRIVER=software or opengl for
# one path only)
set -eu
exe=${1:-build/release/game/movrik-kota}
extra=${2:-20}
dir=$(mktemp -d /tmp/mk-idle-XXXXXX)
trap 'rm -rf "$dir"' EXIT
script() {
    # Splash, the day's bonus, the title, the game screen; then still for $1 seconds.
    printf 'wait 5.5\ntap 288 433\nwait 1.6\ntap 288 440\nwait 2\nwait %s\nquit\n' "$1" > "$dir/s.txt"
}
cpu() {
    rm -rf "$dir/data"
    script "$2"
    # Only the game's own time counts, not the X server's.
    SDL_RENDER_DRIVER=$1 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1024x24' \
        /usr/bin/time -f '%U %S' -o "$dir/t" "$exe" --size 576x1024 --data-dir "$dir/data" \
        --script "$dir/s.txt" > /dev/null 2>&1
    awk '{ print $1 + $2 }' "$dir/t"
}
for driver in ${MK_RENDER_DRIVER:-software opengl}; do
    short=$(cpu "$driver" 2)
    long=$(cpu "$driver" $((2 + extra)))
    awk -v a="$short" -v b="$long" -v s="$extra" -v d="$driver" 'BEGIN {
        printf "still screen (%s): %.2f%% of a core (%.2f s of CPU over %d s more stillness)\n",
            d, 100 * (b - a) / s, b - a, s }'
done
