#!/bin/sh
# The cost of a still screen in a window without a GPU (a virtual X display): two runs of the
# same script that differ only in how long the game screen stays still, and the share of a core
# that the extra seconds cost. Usage: bench/idle_window.sh [GAME_EXE] [SECONDS]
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
    script "$1"
    # Only the game's own time counts, not the X server's.
    # No GPU: the window is drawn by the CPU renderer (MK_RENDER_DRIVER=opengl for the GPU path).
    SDL_RENDER_DRIVER=${MK_RENDER_DRIVER:-software} SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1024x24' \
        /usr/bin/time -f '%U %S' -o "$dir/t" "$exe" --size 576x1024 --data-dir "$dir/data" \
        --script "$dir/s.txt" > /dev/null 2>&1
    awk '{ print $1 + $2 }' "$dir/t"
}
short=$(cpu 2)
long=$(cpu $((2 + extra)))
awk -v a="$short" -v b="$long" -v s="$extra" 'BEGIN {
    printf "still screen: %.2f%% of a core (%.2f s of CPU over %d s more stillness)\n",
        100 * (b - a) / s, b - a, s }'
