#!/bin/sh
# SPDX-License-Identifier: MIT
# Every ctest label that test.sh selects or leaves out (-L, -LE) is carried by at least one test
# of this build: a filter on a label no test has does nothing while the README says it does.
# Usage: ctest_labels.sh SOURCE_DIR BUILD_DIR CTEST
set -eu
src=$1 build=$2 ctest=$3
labels=$(grep -oE -- '-LE? +[A-Za-z0-9_.-]+' "$src/test.sh" | awk '{print $2}' | sort -u)
status=0
for label in $labels; do
  count=$("$ctest" --test-dir "$build" -N -L "^$label\$" | sed -n 's/^Total Tests: *//p')
  if [ "${count:-0}" -eq 0 ]; then
    echo "test.sh filters on the label '$label', which no test carries" >&2
    status=1
  fi
done
exit $status
