#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser build's tests (test.sh runs this unless --no-web): builds the web target, runs the
# engine and game test programs under node, checks that a script played natively and under node
# gives the same trace and save, and plays the page in Debian's chromium, WebKit and Firefox.
#
#   tools/web/check.sh NATIVE_BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/deps.sh
. tools/web/env.sh
native=$1
t0=$(date +%s)
mk_web_install_missing
mk_web_build
t_build=$(date +%s)
failed=0

echo "== web: the page's licences"
# Every file of the page under the copyright file, its fonts renamed, and its notices naming
# the library versions it was built from (the same in files.json).
if /usr/bin/python3 tests/install/check_copyright.py --copyright debian/copyright \
     --fonts assets/fonts.tsv --tree "web-page=$PWD/$mk_web_out/page" \
     --packed-fonts "$PWD/$mk_web_out/page-cache/stage/fonts" &&
   /usr/bin/python3 - "$PWD/$mk_web_out/page" "$PWD/$mk_web_dir/libs/versions.txt" <<'PY'
import json, sys
page, versions = sys.argv[1], sys.argv[2]
built = dict(l.split() for l in open(versions) if l.strip())
listed = json.load(open(page + "/files.json"))["libraries"]
notice = open(page + "/NOTICE.txt", encoding="utf-8").read()
missing = [k for k, v in built.items() if listed.get(k) != v or v not in notice]
if missing or "libpng1.6" not in built:
    sys.exit("the page does not name the versions it was built from: %s" % (missing or built))
PY
then
  echo "ok      every page file under the copyright file, fonts renamed, library versions named"
else
  failed=1
  echo "FAILED  the page's licences"
fi

echo "== web: test programs under node"
out=$PWD/$mk_web_out
for program in "$out"/tests/test_*.js; do
  log=$out/tests/$(basename "$program" .js).log
  if (cd "$out" && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy node "$program" >"$log" 2>&1); then
    echo "ok      $(basename "$program" .js): $(grep -E '^\[  PASSED  \]' "$log" | head -1)"
  else
    failed=1
    echo "FAILED  $(basename "$program" .js)"
    grep -E '^\[  FAILED  \]|Failure|error|exception' "$log" | head -20 || true
  fi
done

echo "== web: the same script natively and under node"
root=$PWD
same=$root/$mk_web_dir/same-run
rm -rf "$same" && mkdir -p "$same/native" "$same/node"
for side in native node; do
  if [ $side = native ]; then
    run=("$root/$native/game/movrik-kota")
  else
    run=(node "$root/$mk_web_out/game/movrik-kota.js")
  fi
  (cd "$same/$side" && "${run[@]}" --headless --seed 7 --assets "$root/$native/assets" \
     --data-dir data --script "$root/tests/web/same-run.txt" --trace trace.jsonl >run.log 2>&1) ||
    { failed=1; echo "FAILED  the $side run:"; cat "$same/$side/run.log"; }
  # The data folder is named in the trace; it is the one thing that differs.
  sed "s|$same/$side/||g" "$same/$side/trace.jsonl" >"$same/$side/trace.txt" 2>/dev/null || true
done
if cmp -s "$same/native/trace.txt" "$same/node/trace.txt" &&
   cmp -s "$same/native/data/Data_Mode.plist" "$same/node/data/Data_Mode.plist" &&
   [ -s "$same/native/trace.txt" ]; then
  echo "ok      same trace ($(wc -l <"$same/native/trace.txt") events) and same save file"
else
  failed=1
  echo "FAILED  native and node differ:"
  diff "$same/native/trace.txt" "$same/node/trace.txt" | head -20 || true
  diff "$same/native/data/Data_Mode.plist" "$same/node/data/Data_Mode.plist" | head -20 || true
fi
t_node=$(date +%s)

echo "== web: the page in chromium"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node tests/web/browser.mjs "$mk_web_out/page" "$mk_web_dir/shots" || failed=1
echo "== web: the page in WebKit and Firefox"
xvfb-run -a node tests/web/engines.mjs "$mk_web_out/page" "$mk_web_dir/shots" || failed=1
t_end=$(date +%s)
echo "web part: build $((t_build - t0)) s, node $((t_node - t_build)) s, browser $((t_end - t_node)) s"
exit $failed
