# SPDX-License-Identifier: MIT
# Sourced by the benchmark scripts that play the game's journey from a save at the 1/2 mode.
# They set `exe` (the game) and `dir` (their scratch folder) first.

# journey_script FILE PULLS PAUSE [share]: splash, login bonus, title, start, PULLS lever pulls
# with PAUSE seconds after each, the freeze's result (and its share, when asked), back to the
# title, quit.
journey_script() {
    {
        printf 'wait 0.6\nwait 4.5\ntap 288 433\nwait 1.6\ntap 288 440\nwait 1.2\n'
        i=0
        while [ $i -lt "$2" ]; do
            printf 'down 288 104\nwait 0.1\nup 288 104\nwait %s\n' "$3"
            i=$((i + 1))
        done
        printf 'wait 3\ntap 288 512\nwait 5.5\n'
        if [ "${4:-}" = share ]; then
            printf 'tapnode ShareButton\nwait 2\n'
        fi
        printf 'tapnode BackButton\nwait 4\nquit\n'
    } > "$1"
}

# A save whose chosen mode is 1/2, so that a freeze comes within a few games: the game's own
# fresh save, with that mode unlocked and chosen, in $dir/save.plist. Leaves $dir/quit.txt, a
# script that quits at once.
mode_half_save() {
    mkdir "$dir/fresh"
    printf 'quit\n' > "$dir/quit.txt"
    "$exe" --headless --data-dir "$dir/fresh" --script "$dir/quit.txt" > /dev/null 2>&1
    awk '/<key>data_[0-9]*<\/key>/ { record = $0 }
         /<key>(解放|ゲームモード)<\/key>/ { mark = record ~ /data_1<|data_19</ }
         /<integer>/ && mark { sub(/>0</, ">1<"); mark = 0 }
         { print }' "$dir/fresh/Data_Mode.plist" > "$dir/save.plist"
}

# A data folder at $dir/data holding only that save, for the next run.
fresh_data() {
    rm -rf "$dir/data"
    mkdir -p "$dir/data"
    cp "$dir/save.plist" "$dir/data/Data_Mode.plist"
}
