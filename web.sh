#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game in a browser. `./web.sh` installs what is missing, builds the WebAssembly page and
# serves it on this machine (the address is printed); `./web.sh build` only builds and prints,
# as its last line, the folder that holds the page, ready for any static web host.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
. tools/web/env.sh
mode=${1:-serve}
case "$mode" in
  serve | build) ;;
  *) echo "usage: $0 [build]" >&2; exit 2 ;;
esac
mk_install_missing "${mk_play_packages[@]}" "${mk_test_packages[@]}"
mk_web_install_missing
mk_web_build >&2
page=$PWD/$mk_web_out/page
if [ "$mode" = build ]; then
  echo "$page"
  exit 0
fi
exec /usr/bin/python3 tools/web/serve.py "$page" "${MK_WEB_PORT:-8080}"
