#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game twice (optimised with warnings as errors, and with the sanitizers) and runs
# every test in both, then builds the fuzz targets (clang) and gives each a short run, then
# builds the browser build and tests it under node and in chromium.
#   ./test.sh [--no-web]     (--no-web skips the browser build, for a quick run)
set -euo pipefail
cd "$(dirname "$0")"
web=1
for arg in "$@"; do
  case "$arg" in
    --no-web) web=0 ;;
    *) echo "usage: $0 [--no-web]" >&2; exit 2 ;;
  esac
done
. tools/deps.sh
mk_install_missing "${mk_play_packages[@]}" "${mk_test_packages[@]}"
jobs=$(nproc)

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMK_WERROR=ON -DMK_TESTS=ON -DMK_BENCH=ON
build build/asan -DCMAKE_BUILD_TYPE=Debug -DMK_SANITIZE=ON -DMK_WERROR=ON -DMK_TESTS=ON -DMK_BENCH=OFF
CC=clang-14 CXX=clang++-14 build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMK_FUZZ=ON -DMK_WERROR=ON

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
echo "== tests (release)"
ctest --test-dir build/release --output-on-failure -j "$jobs"
echo "== tests (address and undefined-behaviour sanitizers)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"
echo "== fuzz targets (short runs; fuzz/run.sh long for the long ones)"
fuzz/run.sh short
if [ "$web" = 1 ]; then
  echo "== the browser build (under node and in chromium)"
  MK_JOBS=$jobs tools/web/check.sh build/release
fi
