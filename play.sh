#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game and opens it in a window. Arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
mk_install_missing "${mk_play_packages[@]}"
# A first build has only what playing needs: the tests and benchmarks need more packages, and
# ./test.sh installs them and turns them on in this same folder (later runs keep that).
first=()
[ -f build/release/CMakeCache.txt ] || first=(-DMK_TESTS=OFF -DMK_BENCH=OFF)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${first[@]}" >/dev/null
cmake --build build/release -j "$(nproc)" --target movrik-kota
exec build/release/game/movrik-kota "$@"
