#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game and opens it in a window. Arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
mk_install_missing
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target movrik-kota
exec build/release/game/movrik-kota "$@"
