#!/bin/sh
# SPDX-License-Identifier: MIT
# A headless run that takes no shot against one that quits at once: a scripted journey (splash,
# login bonus, title, lever play to a freeze with mode 1/2, its result, back to the title) and
# `quit` alone, paired in each round (alternating order). Prints the median ratio of their CPU
# time and of their peak memory: pictures and texts that no shot shows should cost neither.
# Usage: bench/headless_start.sh [GAME_EXE] [ROUNDS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey.sh"
exe=$(realpath "${1:-build/release/game/movrik-kota}")
rounds=${2:-7}
dir=$(mktemp -d /tmp/mk-headless-XXXXXX)
trap 'rm -rf "$dir"' EXIT
journey_script "$dir/journey.txt" 12 0.3
mode_half_save
# run SCRIPT: "CPU-seconds peak-KiB" (from the child's resource usage, finer than time(1)'s
# hundredths: a quit-only run takes a few milliseconds)
run() {
    fresh_data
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
