#!/bin/sh
# SPDX-License-Identifier: MIT
# Peak resident memory of a windowed journey on a virtual X display: splash, login bonus,
# title, start, lever until a freeze (mode 1/2), result, back to the title. Measured through GL
# (the display's software driver here) and with the game's own CPU renderer (as on a machine
# without a GPU), and headless beside them; each window's floor beside it, an empty SDL window
# of the same kind (bench_empty_window) left open for a second.
# Usage: bench/window_memory.sh [GAME_EXE]   (MK_EMPTY_WINDOW: the floor's program)
set -eu
exe=$(realpath "${1:-build/release/game/movrik-kota}")
empty=$(realpath "${MK_EMPTY_WINDOW:-$(dirname "$exe")/../bench/bench_empty_window}")
dir=$(mktemp -d /tmp/mk-memory-XXXXXX)
trap 'rm -rf "$dir"' EXIT
{
    printf 'wait 0.6\nwait 4.5\ntap 288 433\nwait 1.6\ntap 288 440\nwait 1.2\n'
    i=0
    while [ $i -lt 12 ]; do
        printf 'down 288 104\nwait 0.1\nup 288 104\nwait 0.3\n'
        i=$((i + 1))
    done
    printf 'wait 3\ntap 288 512\nwait 5.5\ntapnode ShareButton\nwait 2\n'
    printf 'tapnode BackButton\nwait 4\nquit\n'
} > "$dir/journey.txt"
# A save whose chosen mode is 1/2, so that a freeze comes within a few games: the game's own
# fresh save, with that mode unlocked and chosen.
mkdir "$dir/fresh"
printf 'quit\n' > "$dir/quit.txt"
"$exe" --headless --data-dir "$dir/fresh" --script "$dir/quit.txt" > /dev/null 2>&1
awk '/<key>data_[0-9]*<\/key>/ { record = $0 }
     /<key>(解放|ゲームモード)<\/key>/ { mark = record ~ /data_1<|data_19</ }
     /<integer>/ && mark { sub(/>0</, ">1<"); mark = 0 }
     { print }' "$dir/fresh/Data_Mode.plist" > "$dir/save.plist"
cat > "$dir/measure.sh" <<INNER
run() {
    rm -rf "$dir/data"
    mkdir -p "$dir/data"
    cp "$dir/save.plist" "$dir/data/Data_Mode.plist"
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
