#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Adds deb-src entries for the Debian archive the machine already uses, so that `apt-get source`
# finds the library sources the browser build compiles. Does nothing when there are some.
set -euo pipefail
if grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  exit 0
fi
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && grep -q 'debian' "$f" || continue
  sed -e 's/^Types:.*/Types: deb-src/' "$f"
  echo
done | $sudo tee /etc/apt/sources.list.d/movrik-kota-src.sources >/dev/null
if [ -f /etc/apt/sources.list ]; then
  grep -E '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
    $sudo tee /etc/apt/sources.list.d/movrik-kota-src.list >/dev/null || true
fi
for f in /etc/apt/sources.list.d/movrik-kota-src.*; do
  [ -s "$f" ] || $sudo rm -f "$f"
done
$sudo apt-get update -qq
