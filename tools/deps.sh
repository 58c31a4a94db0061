#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, running and testing need, and nothing when all
# are present. Sourced by play.sh and test.sh.
mk_packages=(
  cmake ninja-build g++ pkg-config clang-14 libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libpugixml-dev rapidjson-dev libpng-dev
  python3 python3-pil librsvg2-bin
  fonts-gfs-didot fonts-ebgaramond fonts-ipafont-mincho fonts-ipafont-gothic fonts-dseg
  fonts-dejavu-core fonts-jura python3-fonttools
  desktop-file-utils appstream dpkg-dev
  xvfb xdotool
)

mk_install_missing() {
  local missing=()
  local p
  for p in "${mk_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
