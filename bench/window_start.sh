#!/bin/sh
# SPDX-License-Identifier: MIT
# Time from the start of the program to its first frame in a window, on a virtual X display,
# drawn through GL (the display's software GL here) and by the game's CPU renderer (no GPU),
# with the audio device probed as on a player's machine (no dummy driver). Each round starts
# an empty SDL window of the same kind (bench_empty_window, SDL alone) beside the game, in
# alternating order, and the game's figure is the ratio to it within the round: the median of
# the rounds' ratios is printed, with the fastest times. The headless start to quit follows.
# Usage: bench/window_start.sh [GAME_EXE] [ROUNDS]   (MK_EMPTY_WINDOW: the floor's program)
set -eu
exe=$(realpath "${1:-build/release/game/movrik-kota}")
rounds=${2:-7}
empty=$(realpath "${MK_EMPTY_WINDOW:-$(dirname "$exe")/../bench/bench_empty_window}")
dir=$(mktemp -d /tmp/mk-start-XXXXXX)
trap 'rm -rf "$dir"' EXIT
printf 'wait 0.2\nquit\n' > "$dir/script.txt"
printf 'quit\n' > "$dir/quit.txt"
cat > "$dir/measure.sh" <<INNER
# first PROGRAM ARGS...: milliseconds from just before the start to the first frame it reports.
first() {
    rm -rf "$dir/data"
    s=\$(date +%s%3N)
    MK_REPORT_FIRST_FRAME=1 "\$@" 2> "$dir/err" > /dev/null || true
    f=\$(sed -n 's/^first frame at \([0-9]*\) ms$/\1/p' "$dir/err")
    [ -n "\$f" ] || { cat "$dir/err" >&2; echo "no first frame" >&2; exit 1; }
    echo \$((f - s))
}
median() { sort -n | awk '{ v[NR] = \$1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for kind in gl cpu; do
    : > "$dir/ratios"; : > "$dir/game"; : > "$dir/empty"
    r=0
    while [ \$r -lt $rounds ]; do
        if [ \$((r % 2)) -eq 0 ]; then
            e=\$(first "$empty" --renderer \$kind)
            g=\$(first "$exe" --renderer \$kind --size 576x1024 --data-dir "$dir/data" --script "$dir/script.txt")
        else
            g=\$(first "$exe" --renderer \$kind --size 576x1024 --data-dir "$dir/data" --script "$dir/script.txt")
            e=\$(first "$empty" --renderer \$kind)
        fi
        echo \$g >> "$dir/game"; echo \$e >> "$dir/empty"
        awk -v g=\$g -v e=\$e 'BEGIN { printf "%.3f\\n", g / e }' >> "$dir/ratios"
        r=\$((r + 1))
    done
    echo "first window frame (\$kind): \$(median < "$dir/ratios")x an empty window of the same kind (median of $rounds rounds; game \$(sort -n "$dir/game" | head -1) ms, empty \$(sort -n "$dir/empty" | head -1) ms at best)"
done
b=999999
i=0
while [ \$i -lt $rounds ]; do
    rm -rf "$dir/data"
    s=\$(date +%s%3N)
    "$exe" --headless --data-dir "$dir/data" --script "$dir/quit.txt" > /dev/null 2>&1
    e=\$(date +%s%3N)
    [ \$((e - s)) -lt \$b ] && b=\$((e - s))
    i=\$((i + 1))
done
echo "headless start to quit: \$b ms at best"
INNER
xvfb-run -a -s '-screen 0 1280x1024x24' sh "$dir/measure.sh"
