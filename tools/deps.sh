#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages the game needs: mk_play_packages to build and play it (./play.sh), and
# mk_test_packages besides to test, fuzz and package it (./test.sh). Sourced by both;
# mk_install_missing installs what is missing of the lists it is given, and nothing when all are
# present. The README lists mk_play_packages for an install by hand; a test keeps them equal.
mk_play_packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libpugixml-dev nlohmann-json3-dev libpng-dev
  python3 python3-pil python3-fonttools
  fonts-gfs-didot fonts-ebgaramond fonts-ipafont-mincho fonts-ipafont-gothic fonts-dseg
  fonts-dejavu-core fonts-jura fonts-mplus
)
mk_test_packages=(
  clang-14 libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin desktop-file-utils appstream dpkg-dev
  debhelper fakeroot lintian devscripts reuse
  xvfb xdotool
)

# mk_install_missing PACKAGE...: installs those not installed yet, through sudo when not root.
# Without a way to become root it says what to install and fails.
mk_install_missing() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These Debian packages are missing: ${missing[*]}" >&2
      echo "Installing them needs root, and sudo is not installed. As root, run:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      echo "then run $0 again." >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  if ! { "${sudo[@]}" apt-get update -qq &&
         "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; then
    echo "Could not install: ${missing[*]}. As root, run:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    return 1
  fi
}
