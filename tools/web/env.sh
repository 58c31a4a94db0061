# SPDX-License-Identifier: MIT
# The browser build's tools and steps; sourced by web.sh and test.sh after tools/deps.sh.
# chromium, firefox-esr and WebKitGTK's driver (with its MiniBrowser) are the browsers the page
# is tested in; xvfb gives WebKit a display.
mk_web_packages=(emscripten chromium firefox-esr webkit2gtk-driver xvfb dpkg-dev pngquant vorbis-tools
                 python3-fonttools python3-pil)
mk_web_dir=build/web
mk_web_out=$mk_web_dir/wasm

mk_web_install_missing() {
  local extra=()
  # A node from elsewhere (its npm too) is kept: Debian's npm would conflict with it.
  command -v node >/dev/null || extra+=(nodejs)
  mk_install_missing "${mk_web_packages[@]}" "${extra[@]}"
}

mk_web_env() {
  # Debian's emscripten finds its JavaScript parser among Debian's node modules, which a node
  # from elsewhere does not search by itself.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}

# Builds the libraries (once), the program, its node twin and the test programs, and packs the
# page into $mk_web_out/page.
mk_web_build() {
  mk_web_env
  local jobs=${MK_JOBS:-6}
  MK_JOBS=$jobs tools/web/libs.sh "$mk_web_dir/libs"
  emcmake cmake -S . -B "$mk_web_out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMK_WERROR=ON \
    -DMK_WEB_PREFIX="$PWD/$mk_web_dir/libs" >/dev/null
  cmake --build "$mk_web_out" -j "$jobs"
}
