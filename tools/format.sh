#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Applies .clang-format to every C++ file of the tree; with --check, changes nothing and lists
# the files that are not formatted (status 1 when there are any).
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!fuzz/corpus/**')
if [ "${1:-}" = "--check" ]; then
  # One run over every file; each complaint starts with the file's name.
  bad=$("$format" --dry-run -Werror "${files[@]}" 2>&1 | sed -n 's/^\([^: ]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u || true)
  if [ -n "$bad" ]; then
    printf 'not formatted (tools/format.sh fixes them):\n'
    printf '  %s\n' $bad
    exit 1
  fi
  exit 0
fi
"$format" -i "${files[@]}"
