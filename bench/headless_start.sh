#!/bin/sh
# SPDX-License-Identifier: MIT
# A headless run that takes no shot against one that quits at once: a scripted journey (splash,
# login bonus, title, lever play to a freeze with mode 1/2, its result, back to the title) and
# `quit` alone, paired in each round (alternating order). Prints the median ratio of their CPU
# time and of their peak memory: pictures and texts that no shot shows should cost neither.
# Usage: bench/headless_start.sh [GAME_EXE] [ROUNDS]
set -eu
exe=$(realpath "${1:-build/release/game/movrik-kota}")
rounds=${2:-7}
dir=$(mktemp -d /tmp/mk-headless-XXXXXX)
trap 'rm -rf "$dir"' EXIT
{
    printf 'wait 0.6\nwait 4.5\ntap 288 433\nwait 1.6\ntap 288 440\nwait 1.2\n'
    i=0
    while [ $i -lt 12 ]; do
        printf 'down 288 104\nwait 0.1\nup 288 104\nwait 0.3\n'
        i=$((i + 1))
    done
    printf 'wait 3\ntap 288 512\nwait 5.5\n'
    printf 'tapnode BackButton\nwait 4\nquit\n'
} > "$dir/journey.txt"
printf 'quit\n' > "$dir/quit.txt"
mkdir "$dir/fresh"
"$exe" --headless --data-dir "$dir/fresh" --script "$dir/quit.txt" > /dev/null 2>&1
awk '/<key>data_[0-9]*<\/key>/ { record = $0 }
     /<key>(解放|ゲームモード)<\/key>/ { mark = record ~ /data_1<|data_19</ }
     /<integer>/ && mark { sub(/>0</, ">1<"); mark = 0 }
     { print }' "$dir/fresh/Data_Mode.plist" > "$dir/save.plist"
# run SCRIPT: "CPU-seconds peak-KiB" (from the child's resource usage, finer than time(1)'s
# hundredths: a quit-only run takes a few milliseconds)
run() {
    rm -rf "$dir/data"
    mkdir -p "$dir/data"
    cp "$dir/save.plist" "$dir/data/Data_Mode.plist"
    python3 -c '
import os, sys
pid = os.fork()
if pid == 0:
    fd = os.open(os.devnull, os.O_WRONLY)
    os.dup2(fd, 1)
    os.execv(sys.argv[1], sys.argv[1:])
_, status, u = os.wait4(pid, 0)
if status:
    sys.exit(1)
print("%.4f %d" % (u.ru_utime + u.ru_stime, u.ru_maxrss))
' "$exe" --headless --seed 7 --data-dir "$dir/data" --script "$1"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: > "$dir/cpu"; : > "$dir/mem"
r=0
while [ $r -lt "$rounds" ]; do
    if [ $((r % 2)) -eq 0 ]; then
        j=$(run "$dir/journey.txt"); q=$(run "$dir/quit.txt")
    else
        q=$(run "$dir/quit.txt"); j=$(run "$dir/journey.txt")
    fi
    echo "$j $q" | awk '{ printf "%.3f\n", $1 / $3 }' >> "$dir/cpu"
    echo "$j $q" | awk '{ printf "%.3f\n", $2 / $4 }' >> "$dir/mem"
    echo "$j $q" | awk '{ printf "round: journey %.3f s %d MB, quit %.3f s %d MB\n", $1, $2 / 1024, $3, $4 / 1024 }'
    r=$((r + 1))
done
echo "headless journey against quit-only: CPU $(median < "$dir/cpu")x, peak memory $(median < "$dir/mem")x (medians of $rounds rounds)"
