#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz (configured with -DMK_FUZZ=ON by clang).
#   fuzz/run.sh short        each seed once, then a fixed, small number of runs per target
#   fuzz/run.sh long [N]     N runs per target (default 10 million), one target at a time
#   fuzz/run.sh long N T...  only the targets named
# New inputs found go to a scratch copy of the corpus; anything that crashes, leaks or breaks
# a check is written to fuzz/findings/ and the script stops with its status.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-short}
bin=build/fuzz/fuzz
# Short runs: about a minute in all on one core.
declare -A short_runs=([plist]=50000 [picture]=100000 [sprite_sheet]=20000 [audio_list]=10000
                       [script]=1000 [save]=3000)
targets=(plist save audio_list sprite_sheet script picture)
runs=10000000
if [ "$mode" = long ]; then
  runs=${2:-10000000}
  [ $# -gt 2 ] && targets=("${@:3}")
elif [ "$mode" != short ]; then
  echo "usage: $0 short | long [RUNS [TARGET...]]" >&2
  exit 2
fi
mkdir -p fuzz/findings
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for t in "${targets[@]}"; do
  n=$runs
  [ "$mode" = short ] && n=${short_runs[$t]}
  echo "== fuzz_$t: the seeds, then $n runs"
  # Every seed whole (some reproducers are larger than the mutation limit below).
  "$bin/fuzz_$t" -close_fd_mask=2 -artifact_prefix=fuzz/findings/$t- fuzz/corpus/$t/* \
    >"$scratch/$t.seeds.log" 2>&1 || { cat "$scratch/$t.seeds.log"; exit 1; }
  mkdir -p "$scratch/$t"
  start=$(date +%s)
  "$bin/fuzz_$t" -runs="$n" -max_len=16384 -rss_limit_mb=2048 -close_fd_mask=2 -seed=1 \
    -print_final_stats=1 -artifact_prefix=fuzz/findings/$t- "$scratch/$t" fuzz/corpus/$t \
    >"$scratch/$t.log" 2>&1 || { tail -n 60 "$scratch/$t.log"; exit 1; }
  echo "   $(grep -o 'Done [0-9]* runs' "$scratch/$t.log") in $(( $(date +%s) - start )) s"
done
