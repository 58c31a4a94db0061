#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libraries the browser build links (zlib, libpng, SDL2, SDL2_image, FreeType, SDL2_ttf,
# SDL2_mixer, pugixml, and the headers of JSON for Modern C++) from Debian's source packages into a prefix under build/,
# once. The emscripten that Debian ships has a frozen, empty port cache, so nothing may come
# from its ports: every library here is a static archive the game links by path.
#
#   tools/web/libs.sh PREFIX        (prints nothing but progress; a stamp makes reruns free)
set -euo pipefail
prefix=$(realpath -m "$1")
here=$(cd "$(dirname "$0")" && pwd)
# The archive's current version of each source: a security release in the archive changes the
# stamp and rebuilds the libraries (once the machine's package lists know of it: apt-get update).
sources=(zlib libpng1.6 libsdl2 libsdl2-image freetype libsdl2-ttf libsdl2-mixer pugixml nlohmann-json3)
stamp="$prefix/.built"
# apt-get source needs a deb-src line for the archive the binary packages come from.
"$here/debsrc.sh"
if ! uris=$(apt-get source --print-uris -qq "${sources[@]}" 2>&1); then
  if [ -f "$stamp" ]; then
    echo "web libraries: the archive does not answer, so the libraries built before stay: $(tr '\n' ' ' <"$prefix/versions.txt" 2>/dev/null)" >&2
    exit 0
  fi
  echo "web libraries: cannot find the sources in the archive: $uris" >&2
  exit 1
fi
dscs=$(echo "$uris" | awk '{print $2}' | grep '\.dsc$' | sort | tr '\n' ' ')
want="$dscs$(sha1sum "$0" | cut -c1-12)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi

jobs=${MK_JOBS:-6}
work="$prefix.work"
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work/src"

(cd "$work/src" && apt-get source -qq --download-only "${sources[@]}" >/dev/null 2>&1 ||
   apt-get source -qq --download-only "${sources[@]}")
# What was built, for the page's notices and files.json.
for dsc in "$work/src"/*.dsc; do
  (cd "$work/src" && dpkg-source --no-check -q -x "$(basename "$dsc")" >/dev/null)
  printf '%s %s\n' "$(sed -n 's/^Source: //p' "$dsc")" "$(sed -n 's/^Version: //p' "$dsc")"
done | sort >"$work/versions.txt"
src() { ls -d "$work/src/$1"-*/ | head -1; }

# Everything finds its dependencies in the prefix only.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
        -DCMAKE_C_FLAGS="-O2" -DCMAKE_CXX_FLAGS="-O2")
build() {
  local name=$1 dir=$2; shift 2
  echo "== web libraries: $name"
  emcmake cmake -S "$dir" -B "$work/build/$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log"; exit 1; }
  cmake --build "$work/build/$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build/$name" >>"$work/$name.log" 2>&1 ||
    { tail -50 "$work/$name.log"; exit 1; }
}

# The game decodes its pictures with libpng.
# zlib's CMake file wants a Windows resource that Debian's source leaves out: it is a dozen C files.
echo "== web libraries: zlib"
zsrc=$(src zlib)
mkdir -p "$work/build/zlib" "$prefix/lib" "$prefix/include"
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
         inftrees trees uncompr zutil; do
  emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$zsrc/$f.c" -o "$work/build/zlib/$f.o"
done
emar rcs "$prefix/lib/libz.a" "$work/build/zlib"/*.o
cp "$zsrc/zlib.h" "$zsrc/zconf.h" "$prefix/include/"
build libpng "$(src libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix"
build SDL2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
# FreeType reads the game's TrueType and OpenType fonts and nothing else. Its gzip support would
# bring a second copy of zlib, whose names clash with the real one's.
sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB|/* no gzip-compressed fonts */|' \
  "$(src freetype)/include/freetype/config/ftoption.h"
build freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build SDL2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF
# PNG through stb_image, saved through the bundled miniz: no libpng, no zlib.
build SDL2_image "$(src libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_JPG_SAVE=OFF
# WAV built in, OGG Vorbis through the bundled stb_vorbis.
build SDL2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB \
  -DSDL2MIXER_WAVE=ON
build pugixml "$(src pugixml)" -DPUGIXML_BUILD_TESTS=OFF
echo "== web libraries: JSON for Modern C++ headers"
cp -r "$(src nlohmann-json3)/include/nlohmann" "$prefix/include/"

cp "$work/versions.txt" "$prefix/versions.txt"
rm -rf "$work"
echo "$want" >"$stamp"
