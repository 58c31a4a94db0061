#!/bin/sh
# SPDX-License-Identifier: MIT
# The cost of a still screen in a window on a virtual X display, drawn by the CPU renderer (no
# GPU) and through GL (Mesa's software rasteriser stands in for a GPU there, so every frame it
# draws costs this process real CPU): the game's own CPU time, read from /proc while its game
# screen stays still, as a share of a core over those seconds. Only the game's time counts, not
# the X server's; start-up and the way to the screen fall outside the interval.
# Usage: bench/idle_window.sh [GAME_EXE] [SECONDS]   (MK_RENDERERS="cpu" or "gl" for one path)
set -eu
exe=$(realpath "${1:-build/release/game/movrik-kota}")
still=${2:-20}
dir=$(mktemp -d /tmp/mk-idle-XXXXXX)
trap 'rm -rf "$dir"' EXIT
# Splash, the day's bonus, the title, the game screen (about 9 s of game time, played in real
# time); then still for long enough to hold the interval read from 11 s on.
printf 'wait 5.5\ntap 288 433\nwait 1.6\ntap 288 440\nwait 2\nwait %s\nquit\n' \
    "$((still + 4))" > "$dir/s.txt"
cat > "$dir/measure.sh" <<INNER
ticks=\$(getconf CLK_TCK)
# cpu PID: user and system time so far, in clock ticks.
cpu() { awk '{ print \$14 + \$15 }' "/proc/\$1/stat"; }
for renderer in ${MK_RENDERERS:-cpu gl}; do
    rm -rf "$dir/data"
    "$exe" --renderer \$renderer --size 576x1024 --data-dir "$dir/data" --script "$dir/s.txt" \
        > /dev/null 2>&1 &
    pid=\$!
    sleep 11
    a=\$(cpu \$pid)
    sleep $still
    b=\$(cpu \$pid)
    wait \$pid
    awk -v a=\$a -v b=\$b -v t=\$ticks -v s=$still -v r=\$renderer 'BEGIN {
        printf "still screen (%s): %.2f%% of a core (%.2f s of CPU over %d s)\\n",
            r, 100 * (b - a) / t / s, (b - a) / t, s }'
done
INNER
SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1024x24' sh "$dir/measure.sh"
