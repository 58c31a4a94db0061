#!/bin/sh
# SPDX-License-Identifier: MIT
# CPU of a windowed session on a virtual X display (splash, login bonus, title, lever play until
# a freeze with mode 1/2, its result, back to the title): the renderer the game chooses by
# itself, and GL forced, each against the game's CPU renderer in the same round (rounds
# alternate the order). The display has no GPU, so GL here is Mesa's software rasteriser.
# Given BEFORE_EXE (another build of the game), each round instead runs both on the CPU
# renderer, and prints the share of a core each took and their ratio.
# Usage: bench/session_cpu.sh [GAME_EXE] [ROUNDS] [BEFORE_EXE]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey.sh"
exe=$(realpath "${1:-build/release/game/movrik-kota}")
rounds=${2:-3}
before=${3:+$(realpath "$3")}
dir=$(mktemp -d /tmp/mk-session-XXXXXX)
trap 'rm -rf "$dir"' EXIT
journey_script "$dir/session.txt" 24 0.5 share
mode_half_save
cat > "$dir/measure.sh" <<INNER
dir='$dir'
. '$here/journey.sh'
# runwith EXE ARGS...: the session's user and system CPU seconds (and its wall seconds in
# $dir/wall).
runwith() {
    fresh_data
    game=\$1
    shift
    /usr/bin/time -f '%U %S %e' -o "$dir/t" "\$game" --size 576x1024 --seed 7 --data-dir "$dir/data" \
        --script "$dir/session.txt" "\$@" > /dev/null 2> "$dir/err" || { cat "$dir/err" >&2; exit 1; }
    awk '{ print \$3 }' "$dir/t" > "$dir/wall"
    awk '{ print \$1 + \$2 }' "$dir/t"
}
run() { runwith "$exe" "\$@"; }
r=0
if [ -n "$before" ]; then
    while [ \$r -lt $rounds ]; do
        if [ \$((r % 2)) -eq 0 ]; then
            b=\$(runwith "$before" --renderer cpu); bw=\$(cat "$dir/wall")
            a=\$(run --renderer cpu); aw=\$(cat "$dir/wall")
        else
            a=\$(run --renderer cpu); aw=\$(cat "$dir/wall")
            b=\$(runwith "$before" --renderer cpu); bw=\$(cat "$dir/wall")
        fi
        awk -v a=\$a -v b=\$b -v aw=\$aw -v bw=\$bw 'BEGIN {
            printf "CPU renderer session: before %.2f s (%.1f%% of a core), after %.2f s (%.1f%% of a core); after %.2fx before\\n",
                b, 100 * b / bw, a, 100 * a / aw, a / b }'
        r=\$((r + 1))
    done
    exit 0
fi
while [ \$r -lt $rounds ]; do
    if [ \$((r % 2)) -eq 0 ]; then
        cpu=\$(run --renderer cpu); auto=\$(run); gl=\$(run --renderer gl)
    else
        gl=\$(run --renderer gl); auto=\$(run); cpu=\$(run --renderer cpu)
    fi
    awk -v c=\$cpu -v a=\$auto -v g=\$gl 'BEGIN {
        printf "session CPU: chosen by the game %.2f s, GL %.2f s, CPU renderer %.2f s; chosen %.2fx, GL %.2fx the CPU renderer\\n",
            a, g, c, a / c, g / c }'
    r=\$((r + 1))
done
INNER
SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1024x24' sh "$dir/measure.sh"
