#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target of build/fuzz (configured with -DMK_FUZZ=ON by clang).
#   fuzz/run.sh short        each seed once, then a fixed, small number of runs per target
#   fuzz/run.sh long [N]     N runs per target (default 10 million), one target at a time
#   fuzz/run.sh long N T...  only the targets named
#   fuzz/run.sh big          only the plist target on a file of 3 million keys, within 2 GB
#                            (the short run ends with it too)
# JOBS=J spreads each long run over J worker processes (libFuzzer's fork mode); N counts the
# runs of all of them together. New inputs found go to a scratch copy of the corpus; anything
# that crashes, leaks, times out, runs out of memory or breaks a check is written to
# fuzz/findings/ and the script stops with its status. FUZZ_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-short}
bin=${FUZZ_BUILD:-build/fuzz}/fuzz
jobs=${JOBS:-1}
# Short runs: about a minute in all on one core.
declare -A short_runs=([plist]=50000 [picture]=100000 [sprite_sheet]=20000 [audio_list]=10000
                       [script]=100000 [save]=3000)
targets=(plist save audio_list sprite_sheet script picture)
runs=10000000
if [ "$mode" = long ]; then
  runs=${2:-10000000}
  [ $# -gt 2 ] && targets=("${@:3}")
elif [ "$mode" = big ]; then
  targets=()
elif [ "$mode" != short ]; then
  echo "usage: [JOBS=J] $0 short | long [RUNS [TARGET...]] | big" >&2
  exit 2
fi
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "JOBS must be a positive number" >&2; exit 2; }
# No fill of fresh blocks, no allocation stacks kept for reports, a smaller quarantine: the
# same faults are found (a finding replayed alone reports in full), at much less cost per run
# for targets that allocate a great deal.
export ASAN_OPTIONS=${ASAN_OPTIONS:-max_malloc_fill_size=0:malloc_context_size=0:quarantine_size_mb=64}
mkdir -p fuzz/findings
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for t in ${targets[@]+"${targets[@]}"}; do
  n=$runs
  [ "$mode" = short ] && n=${short_runs[$t]}
  echo "== fuzz_$t: the seeds, then $n runs"
  # Every seed whole (some reproducers are larger than the mutation limit below).
  "$bin/fuzz_$t" -close_fd_mask=2 -artifact_prefix=fuzz/findings/$t- fuzz/corpus/$t/* \
    >"$scratch/$t.seeds.log" 2>&1 || { cat "$scratch/$t.seeds.log"; exit 1; }
  mkdir -p "$scratch/$t"
  flags=(-runs="$n" -max_len=16384 -rss_limit_mb=2048 -close_fd_mask=2 -seed=1
         -print_final_stats=1 -artifact_prefix=fuzz/findings/$t-)
  start=$(date +%s)
  if [ "$mode" = long ] && [ "$jobs" -gt 1 ]; then
    # Fork mode would go on past a timeout or an out-of-memory; either is a finding here.
    "$bin/fuzz_$t" "${flags[@]}" -fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 \
      -ignore_ooms=0 "$scratch/$t" fuzz/corpus/$t \
      >"$scratch/$t.log" 2>&1 || { tail -n 60 "$scratch/$t.log"; exit 1; }
    # The parent counts the runs of every worker: "fuzzed for N iterations" when it stops.
    done_runs=$(grep -o 'fuzzed for [0-9]* iterations' "$scratch/$t.log" | grep -o '[0-9]*')
  else
    "$bin/fuzz_$t" "${flags[@]}" "$scratch/$t" fuzz/corpus/$t \
      >"$scratch/$t.log" 2>&1 || { tail -n 60 "$scratch/$t.log"; exit 1; }
    done_runs=$(grep -o 'Done [0-9]* runs' "$scratch/$t.log" | grep -o '[0-9]*')
  fi
  secs=$(( $(date +%s) - start ))
  echo "   Done ${done_runs:-0} runs over $jobs process(es) in $secs s" \
       "($(( ${done_runs:-0} / (secs > 0 ? secs : 1) )) a second)"
done
# A property list far beyond any file of ours (the save is refused past 1 MB): reading it,
# writing it and reading it again must stay within the memory that every run above is held to.
if [ "$mode" != long ]; then
  keys=3000000
  echo "== fuzz_plist: a file of $keys keys, within 2048 MB"
  python3 fuzz/big-plist.py "$scratch/big.plist" "$keys"
  start=$(date +%s)
  "$bin/fuzz_plist" -rss_limit_mb=2048 -print_final_stats=1 -close_fd_mask=2 \
    -artifact_prefix="$scratch/big-" "$scratch/big.plist" >"$scratch/big.log" 2>&1 ||
    { tail -n 20 "$scratch/big.log"; exit 1; }
  rm -f "$scratch/big.plist"
  echo "   peak $(grep -o 'peak_rss_mb: *[0-9]*' "$scratch/big.log" | grep -o '[0-9]*$') MB" \
       "in $(( $(date +%s) - start )) s"
fi
