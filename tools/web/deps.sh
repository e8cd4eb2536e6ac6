#!/usr/bin/env bash
# Builds the libraries of the WebAssembly build from Debian source packages with Emscripten:
# SDL2, SDL2_image (SVG only), SDL2_ttf with FreeType and HarfBuzz, SDL2_mixer (no decoders),
# libogg, libvorbis, Box2D, SQLite (its amalgamation), xxHash, plus the header-only libraries
# the desktop build takes from Debian packages. Everything is static and goes into a cache
# outside the clone, one folder per key made of the source versions, the compiler and this
# script (which holds the build options), so a machine builds them once.
#   bash tools/web/deps.sh            builds what is missing; prints the prefix (its last line)
#   bash tools/web/deps.sh --prefix   only prints where the prefix is
# Environment: SKYBIRD_WEB_CACHE (default /var/cache/skybird-web, or ~/.cache/skybird-web when
# that cannot be written), SKYBIRD_WEB_JOBS (default: the number of cores).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/env.sh"

sources=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype harfbuzz box2d sqlite3 libogg
  libvorbis xxhash)
headers=(nlohmann-json3-dev libglm-dev libcli11-dev)

# The source versions apt would fetch now, and the header packages installed.
versions=""
for s in "${sources[@]}"; do
  v="$(apt-cache showsrc "$s" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)"
  [ -n "$v" ] || { echo "web deps: no source package $s (is there a deb-src entry?)" >&2; exit 1; }
  versions+="$s=$v "
done
for h in "${headers[@]}"; do versions+="$h=$(dpkg-query -W -f='${Version}' "$h") "; done
key="$( (echo "$versions"; emcc --version | head -1; cat "$0" "$here/env.sh") | sha256sum | cut -c1-16)"
root="$(skybird_web_cache_root)"
prefix="$root/$key"
[ "${1:-}" = --prefix ] && { echo "$prefix"; exit 0; }
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi

echo "web deps: building into $prefix ($versions)" >&2
# A build cut short goes on from its last finished step (each leaves a stamp in the prefix).
work="$root/$key.work"
mkdir -p "$work/src" "$prefix/include" "$prefix/lib"
jobs="${SKYBIRD_WEB_JOBS:-$(nproc)}"
cd "$work/src"
if [ ! -f "$work/src/.fetched" ]; then
  apt-get source -q "${sources[@]}" >"$work/fetch.log" 2>&1 || { tail "$work/fetch.log" >&2; exit 1; }
  touch "$work/src/.fetched"
fi
srcdir() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

# Release at -O2 (the game's own level), static, installed into the prefix, found there.
cm() {
  local name="$1" src="$2"
  shift 2
  [ -f "$prefix/.step-$name" ] && return 0
  rm -rf "$work/build/$name"
  emcmake cmake -S "$src" -B "$work/build/$name" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS="-fexceptions" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >"$work/$name.configure.log" 2>&1 ||
    { tail -30 "$work/$name.configure.log" >&2; exit 1; }
  cmake --build "$work/build/$name" -j"$jobs" >"$work/$name.build.log" 2>&1 ||
    { tail -30 "$work/$name.build.log" >&2; exit 1; }
  cmake --install "$work/build/$name" >/dev/null
  touch "$prefix/.step-$name"
  echo "web deps: $name done" >&2
}

cm sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
# CMake cannot read type sizes from Emscripten's output; these are wasm32's.
sizes=()
for t in INT16:2 UINT16:2 U_INT16:2 INT32:4 UINT32:4 U_INT32:4 INT64:8 SHORT:2 INT:4 LONG:4 \
  LONG_LONG:8; do
  sizes+=("-DHAVE_${t%%:*}_SIZE=TRUE" "-D${t%%:*}_SIZE=${t##*:}")
done
cm ogg "$(srcdir libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF "${sizes[@]}"
cm vorbis "$(srcdir libvorbis)" -DBUILD_TESTING=OFF
cm box2d "$(srcdir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF
# Pictures are SVG (nanosvg inside SDL2_image); no other format is linked in.
img_off=()
for f in AVIF BMP GIF JPG JXL LBM PCX PNG PNM QOI TGA TIF WEBP XCF XPM XV; do
  img_off+=("-DSDL2IMAGE_$f=OFF")
done
cm sdl2_image "$(srcdir libsdl2-image)" -DSDL2IMAGE_SVG=ON "${img_off[@]}" \
  -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF
# FreeType, then HarfBuzz on it, then SDL2_ttf shaping with HarfBuzz (Arabic, as on the desktop).
cm freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON
cm harfbuzz "$(srcdir harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF \
  -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF
cm sdl2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
# The game mixes its own PCM chunks: no decoder, no music player.
cm sdl2_mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= \
  -DSDL2MIXER_WAVE=OFF

# SQLite: Debian's source has no amalgamation; its own makefile makes one.
sq="$(srcdir sqlite3)"
mkdir -p "$work/build/sqlite" && cd "$work/build/sqlite"
"$sq/configure" --disable-tcl >"$work/sqlite.configure.log" 2>&1
make -j"$jobs" sqlite3.c >"$work/sqlite.build.log" 2>&1
emcc -O2 -DNDEBUG -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o
emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
cp sqlite3.h sqlite3ext.h "$prefix/include/"
echo "web deps: sqlite done" >&2

xx="$(srcdir xxhash)"
emcc -O2 -DNDEBUG -c "$xx/xxhash.c" -o "$work/xxhash.o"
emar rcs "$prefix/lib/libxxhash.a" "$work/xxhash.o"
cp "$xx/xxhash.h" "$prefix/include/"

# Header-only libraries, copied from their Debian packages (the host's /usr/include as a
# whole would bring the host's C library along).
cp -r /usr/include/nlohmann /usr/include/glm /usr/include/CLI "$prefix/include/"

# A first program with exceptions, GL and the page's file system: every system library the
# game links is there before the libraries are marked done.
cd "$work"
printf '#include <stdexcept>\nint main(int c, char**) { try { if (c > 5) throw std::runtime_error("x"); } catch (...) {} return 0; }\n' >warm.cpp
em++ -O2 -fexceptions warm.cpp -o warm.js -sUSE_SDL=0 -lGL -lidbfs.js >/dev/null

echo "$versions" >"$prefix/.versions"
touch "$prefix/.done"
rm -rf "$work"
echo "$prefix"
