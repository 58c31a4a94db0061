#!/bin/bash
# SPDX-License-Identifier: MIT
# What ./play.sh installs: only what building and playing need (the README lists exactly
# those), a build configured as play.sh does needs nothing from the test packages, and without
# root and without sudo it says what to install instead of failing on a missing command.
#
#   deps_test.sh SOURCE_DIR CMAKE
set -eu
src=$1 cmake=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$src/tools/deps.sh"

# The README's manual install line names the play packages, no more and no fewer.
readme=$(grep -E '^    apt-get install ' "$src/README.md" | head -1 | sed 's/^    apt-get install //' | tr ' ' '\n' | sort)
[ "$readme" = "$(printf '%s\n' "${mk_play_packages[@]}" | sort)" ] ||
  fail "the README's package list differs from mk_play_packages: $(diff <(echo "$readme") <(printf '%s\n' "${mk_play_packages[@]}" | sort) | grep '^[<>]' | tr '\n' ' ')"
for p in "${mk_play_packages[@]}"; do
  for t in "${mk_test_packages[@]}"; do
    [ "$p" != "$t" ] || fail "$p is in both lists"
  done
done

# A first ./play.sh configures without the tests and benchmarks: neither GoogleTest nor Google
# Benchmark may be needed.
"$cmake" -S "$src" -B "$tmp/build" -G Ninja -DMK_TESTS=OFF -DMK_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  >"$tmp/configure.txt" 2>&1 || fail "configuring as play.sh does: $(tail -20 "$tmp/configure.txt")"

# A normal user on a machine without sudo, one package missing: a PATH of stand-ins only.
bin=$tmp/bin
mkdir "$bin"
ln -s "$(command -v grep)" "$bin/grep"
printf '#!/bin/sh\n[ "$3" = libsdl2-dev ] && exit 1\necho "install ok installed"\n' >"$bin/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$bin/id"
printf '#!/bin/sh\necho called >"%s/apt-get-called"\n' "$tmp" >"$bin/apt-get"
chmod +x "$bin"/*
status=0
PATH=$bin mk_install_missing "${mk_play_packages[@]}" 2>"$tmp/err.txt" || status=$?
[ "$status" -ne 0 ] || fail "it went on without the missing package"
[ ! -e "$tmp/apt-get-called" ] || fail "it ran apt-get without root"
grep -q 'apt-get install libsdl2-dev' "$tmp/err.txt" || fail "it does not say what to install: $(cat "$tmp/err.txt")"
grep -q 'sudo is not installed' "$tmp/err.txt" || fail "it does not say why it cannot install: $(cat "$tmp/err.txt")"
# Nothing missing: nothing to do, whoever runs it.
printf '#!/bin/sh\necho "install ok installed"\n' >"$bin/dpkg-query"
PATH=$bin mk_install_missing "${mk_play_packages[@]}" || fail "it failed with nothing missing"
echo "play.sh needs only the play packages and says what it needs"
