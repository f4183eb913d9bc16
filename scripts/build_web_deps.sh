#!/usr/bin/env bash
# Builds the libraries the web target links (SDL2, SDL2_image with libwebp, SDL2_mixer, SDL2_ttf,
# FreeType, Box2D) from Debian's own source packages with Emscripten, into a cache outside the build tree:
#   ${FIZZ_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fizzlebrook-web}/<emscripten version>/prefix
# Each library is built once; a stamp file named after its source version marks it done, so a
# second run takes a second. Prints the prefix on its last line.
# Emscripten's own ports are never used (they download).
set -euo pipefail
trap 'echo "build_web_deps: failed at line $LINENO" >&2' ERR
# (sed reads the whole answer: a reader that stops early would break the pipe under pipefail)
emver=$(emcc --version 2>/dev/null | sed -nE '1s/.* ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p' || true)
[ -n "$emver" ] || { echo "build_web_deps: emcc not found" >&2; exit 1; }
cache=${FIZZ_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fizzlebrook-web}/$emver
prefix=$cache/prefix
src=$cache/src
mkdir -p "$prefix" "$src"
jobs=${FIZZ_JOBS:-8}
log=$cache/build.log

# The toolchain must find only what this prefix holds.
cmake_common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
              -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
              -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0077=NEW)

# fetch PACKAGE: unpacks Debian's source package once; echoes its folder.
fetch() {
  local pkg=$1 dir
  dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-[0-9]*" -print -quit)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -qq "$pkg" >>"$log" 2>&1) || {
      echo "build_web_deps: apt-get source $pkg failed (is there a deb-src entry? see $log)" >&2
      exit 1
    }
    dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-[0-9]*" -print -quit)
  fi
  echo "$dir"
}

# build PACKAGE [cmake options...]: configure, build and install one library unless stamped.
# $tag (when set) is part of the stamp: a library built again with other options gets a new one.
build() {
  local pkg=$1; shift
  local dir stamp
  dir=$(fetch "$pkg")
  stamp=$prefix/.done-$(basename "$dir")${tag:+-$tag}
  [ -f "$stamp" ] && return 0
  echo "build_web_deps: building $(basename "$dir")"
  local b=$cache/build/$(basename "$dir")
  rm -rf "$b"
  if ! { emcmake cmake -S "$dir" -B "$b" "${cmake_common[@]}" "$@" &&
         cmake --build "$b" -j"$jobs" &&
         cmake --install "$b"; } >>"$log" 2>&1; then
    echo "build_web_deps: $pkg failed to build, see $log" >&2
    tail -30 "$log" >&2
    exit 1
  fi
  touch "$stamp"
}

build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
build freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# libwebp: only the decoder is linked (the pictures are encoded at build time by Debian's cwebp).
build libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
  -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF \
  -DWEBP_USE_THREAD=OFF -DWEBP_ENABLE_SIMD=OFF
tag=webp build libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=ON -DSDL2IMAGE_BMP=OFF \
  -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
build libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF
build box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
# The header-only libraries come from Debian's -dev packages; the web build sees them here only
# (never /usr/include, whose SDL2 and libc headers are the host's).
mkdir -p "$prefix/include/host"
for d in nlohmann CLI tweeny; do
  [ -d "/usr/include/$d" ] || { echo "build_web_deps: /usr/include/$d missing (run scripts/install_deps.sh)" >&2; exit 1; }
  ln -sfn "/usr/include/$d" "$prefix/include/host/$d"
done
echo "$prefix"
