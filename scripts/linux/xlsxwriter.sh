#!/usr/bin/env bash
# libxlsxwriter for the Linux build, made from Debian's own source package as
# the Windows build makes it, but with its own double formatting (sprintf of
# doubles was a third of the .xlsx Save) and a faster deflate level. Built
# static once and cached outside the clone, keyed by version and options;
# prints the prefix, whose lib/pkgconfig the build then finds it by. CMake
# runs this when it configures a Linux build.
#   LINUX_CACHE   where the builds are kept (default ~/.cache/datamanage-linux)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
LINUX_CACHE=${LINUX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/datamanage-linux}
XLSXWRITER_VERSION=1.1.4
XLSXWRITER_SOURCE_PACKAGE=libxlsxwriter/bookworm
# zlib's level 1: the workbook grows by about a seventh and is written in
# about half the time; every reader takes any deflate level. The library has
# no setting for it, so its two calls that open a zip member are changed.
DEFLATE_LEVEL=1
OPTIONS=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON
         -DUSE_SYSTEM_MINIZIP=OFF -DUSE_DTOA_LIBRARY=ON -DUSE_NO_MD5=ON)
key=$(printf '%s\n' "${OPTIONS[@]}" "deflate-$DEFLATE_LEVEL" "$(gcc -dumpfullversion)" | sha256sum | cut -c1-12)
PREFIX=$LINUX_CACHE/libxlsxwriter-$XLSXWRITER_VERSION-$key

# apt-get with a private list of Debian's source indexes: the machine's own
# sources stay as they are. The mirror is the one the machine already uses.
fetch_sources() {
  ls "$LINUX_CACHE"/sources/libxlsxwriter_"$XLSXWRITER_VERSION".orig.tar.gz >/dev/null 2>&1 && return 0
  local d=$LINUX_CACHE/apt mirror
  mirror=$(apt-cache policy | grep -o -m1 'https\?://[^ ]*/debian ' | tr -d ' ')
  [ -n "$mirror" ] || { echo "no Debian mirror in the apt configuration" >&2; return 1; }
  mkdir -p "$d/lists/partial" "$LINUX_CACHE/sources"
  printf 'deb-src %s bookworm main\n' "$mirror" > "$d/src.list"
  local apt=(-o Dir::Etc::SourceList="$d/src.list" -o Dir::Etc::SourceParts=/dev/null
             -o Dir::State::Lists="$d/lists" -o Debug::NoLocking=1)
  apt-get "${apt[@]}" update -qq >&2
  (cd "$LINUX_CACHE/sources" && apt-get "${apt[@]}" source --download-only "$XLSXWRITER_SOURCE_PACKAGE" >&2)
}

build() {
  local work=$LINUX_CACHE/libxlsxwriter-build src
  fetch_sources
  rm -rf "$work"; mkdir -p "$work"
  tar -C "$work" -xzf "$LINUX_CACHE"/sources/libxlsxwriter_"$XLSXWRITER_VERSION".orig.tar.gz
  src=$(echo "$work"/libxlsxwriter-*)
  sed -i "s/Z_DEFLATED, Z_DEFAULT_COMPRESSION,/Z_DEFLATED, $DEFLATE_LEVEL,/" "$src/src/packager.c"
  [ "$(grep -c "Z_DEFLATED, $DEFLATE_LEVEL," "$src/src/packager.c")" -eq 2 ] ||
    { echo "libxlsxwriter: the deflate level is no longer where it was" >&2; return 1; }
  cmake -S "$src" -B "$work/build" "${OPTIONS[@]}" -DCMAKE_INSTALL_PREFIX="$PREFIX" >&2
  cmake --build "$work/build" --parallel "$(nproc)" >&2
  cmake --install "$work/build" >&2
  touch "$PREFIX/.done"
  rm -rf "$work"
}

mkdir -p "$LINUX_CACHE"
(
  flock 9
  [ -f "$PREFIX/.done" ] || build >/dev/null 2>"$LINUX_CACHE/build.log" ||
    { cat "$LINUX_CACHE/build.log" >&2; exit 1; }
) 9> "$LINUX_CACHE/libraries.lock"
echo "$PREFIX"
