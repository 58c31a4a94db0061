#!/bin/sh
# SPDX-License-Identifier: MIT
# CPU of a windowed session on a virtual X display (splash, login bonus, title, lever play until
# a freeze with mode 1/2, its result, back to the title): the renderer the game chooses by
# itself, and GL forced, each against the game's CPU renderer in the same round (rounds
# alternate the order). The display has no GPU, so GL here is Mesa's software rasteriser.
# Given BEFORE_EXE (another build of the game), each round instead runs both on the CPU
# renderer, and prints the share of a core each took and their ratio.
# Each build keeps its decoded pictures in a store of its own (--picture-cache), filled by one
# unmeasured run first, so the rounds measure what a returning player's session costs; with
# START=first the store is emptied before every run (a first start: every picture decoded).
# Links the game would open go to a stand-in that opens nothing.
# Usage: [START=first] bench/session_cpu.sh [GAME_EXE] [ROUNDS] [BEFORE_EXE]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey.sh"
exe=$(realpath "${1:-build/release/game/movrik-kota}")
rounds=${2:-3}
before=${3:+$(realpath "$3")}
dir=$(mktemp -d /tmp/mk-session-XXXXXX)
trap 'rm -rf "$dir"' EXIT
start=${START:-returning}
case $start in first | returning) ;; *) echo "START is first or returning, not '$start'" >&2; exit 2 ;; esac
journey_script "$dir/session.txt" 24 0.5 share
mode_half_save
mkdir "$dir/bin"
printf '#!/bin/sh\nexit 0\n' > "$dir/bin/xdg-open"
chmod +x "$dir/bin/xdg-open"
cat > "$dir/measure.sh" <<INNER
dir='$dir'
. '$here/journey.sh'
PATH="$dir/bin:\$PATH"
# runwith EXE ARGS...: the session's user and system CPU seconds (and its wall seconds in
# $dir/wall). Each build has its own store of decoded pictures.
runwith() {
    fresh_data
    game=\$1
    shift
    store="$dir/store-\$(printf '%s' "\$game" | cksum | cut -d' ' -f1)"
    [ "$start" = first ] && rm -rf "\$store"
    /usr/bin/time -f '%U %S %e' -o "$dir/t" "\$game" --size 576x1024 --seed 7 --data-dir "$dir/data" \
        --script "$dir/session.txt" --picture-cache "\$store" "\$@" > /dev/null 2> "$dir/err" ||
        { cat "$dir/err" >&2; exit 1; }
    awk '{ print \$3 }' "$dir/t" > "$dir/wall"
    awk '{ print \$1 + \$2 }' "$dir/t"
}
run() { runwith "$exe" "\$@"; }
if [ "$start" = first ]; then
    echo "a first start's session: every picture decoded"
else
    echo "a returning player's session: pictures read back from the store of decoded pictures"
fi
if [ "$start" = returning ]; then
    run --renderer cpu > /dev/null
    [ -z "$before" ] || runwith "$before" --renderer cpu > /dev/null
fi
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
