# Sourced by scripts/build-windows and the Windows tests: the cross toolchain,
# a static Qt, libserialport, zlib and libxlsxwriter for Windows, built from
# Debian's own source packages once and cached outside the clone, keyed by
# version and options.
#   WINDOWS_CACHE   where the builds are kept (default ~/.cache/datamanage-windows)

WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                  mingw-w64-x86-64-dev qt6-base-dev qt6-base-dev-tools cmake ninja-build g++
                  xz-utils curl ca-certificates nsis zip imagemagick qt6-l10n-tools qt6-translations-l10n)
WINDOWS_TEST_PACKAGES=(wine64 wine fonts-wine xvfb xauth x11-utils xdotool xclip imagemagick fonts-noto-cjk python3 python3-xlrd locales)

# Under sudo, the cache of the user who typed the command (scripts/deps.sh).
WINDOWS_CACHE=${WINDOWS_CACHE:-${XDG_CACHE_HOME:-${INVOKING_HOME:-$HOME}/.cache}/datamanage-windows}
WIN_TOOLCHAIN_FILE=$PWD/cmake/mingw-w64.cmake
QT_VERSION=6.4.2
QT_SOURCE_PACKAGE=qt6-base/bookworm
# Debian's security fixes that touch what is built here (the others are for
# sql, network or packaging, which are not).
QT_PATCHES=(cve-2023-32763.diff)
# What the program and its tests never use (widgets, dialogs, image and text
# formats, IPC): left on, each costs a cold build its compile time.
QT_UNUSED=(-no-feature-gif -no-feature-imageformat_ppm -no-feature-imageformat_xbm -no-feature-movie
  -no-feature-pdf -no-feature-textodfwriter -no-feature-textmarkdownreader -no-feature-textmarkdownwriter
  -no-feature-calendarwidget -no-feature-datetimeedit -no-feature-mdiarea -no-feature-dockwidget
  -no-feature-toolbox -no-feature-lcdnumber -no-feature-dial -no-feature-splashscreen -no-feature-undoview
  -no-feature-fontcombobox -no-feature-fontdialog -no-feature-colordialog -no-feature-wizard
  -no-feature-keysequenceedit -no-feature-commandlinkbutton -no-feature-sharedmemory
  -no-feature-systemsemaphore
  -no-feature-graphicsview -no-feature-style-stylesheet -no-feature-tablewidget -no-feature-treewidget
  -no-feature-listwidget -no-feature-columnview -no-feature-datawidgetmapper
  -no-feature-progressdialog -no-feature-errormessage -no-feature-progressbar
  -no-feature-scroller -no-feature-syntaxhighlighter
  -no-feature-systemtrayicon -no-feature-imageformat_bmp
  -no-feature-mimetype -no-feature-xmlstream -no-feature-timezone
  -no-feature-islamiccivilcalendar -no-feature-jalalicalendar
  # The windows platform plugin draws with GDI: no second, Direct2D plugin,
  # and no FreeType, whose only other user is the offscreen plugin.
  -no-feature-direct2d1_1 -no-freetype)
QT_CONFIGURE=(-release -static -static-runtime -xplatform win32-g++ -qt-host-path /usr
  -nomake tests -nomake examples -no-opengl -no-feature-vulkan -no-dbus -no-icu -no-openssl
  -no-feature-sql -no-feature-network -no-feature-xml -no-feature-printsupport -no-feature-concurrent
  -no-feature-tabletevent -no-feature-jpeg
  -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -qt-doubleconversion
  "${QT_UNUSED[@]}")
SERIALPORT_VERSION=0.1.2

_key() { printf '%s\n' "$@" | cat - "$WIN_TOOLCHAIN_FILE" | sha256sum | cut -c1-12; }
QT_PREFIX=$WINDOWS_CACHE/qt-$QT_VERSION-$(_key "${QT_CONFIGURE[@]}" "${QT_PATCHES[@]}" no-hb-subset)
# A failed open under wine closed event handles it had never made (the port
# struct comes from malloc); a close left the wait for line events it had
# started running, which the system then ended into the freed port struct
# (under wine, into whatever the heap had put there since). The fixes, until
# a release carries them.
SERIALPORT_PATCHES=(libserialport-open-failure-handles.patch libserialport-close-pending-io.patch)
SERIALPORT_PREFIX=$WINDOWS_CACHE/libserialport-$SERIALPORT_VERSION-$(_key static \
  "$(cd "$(dirname "${BASH_SOURCE[0]}")" && cat "${SERIALPORT_PATCHES[@]}" | sha256sum)")
# zlib is what libxlsxwriter's bundled minizip compresses with.
ZLIB_SOURCE_PACKAGE=zlib/bookworm
XLSXWRITER_VERSION=1.1.4
XLSXWRITER_SOURCE_PACKAGE=libxlsxwriter/bookworm
# Its own double formatting, as on Linux: the two builds write the same number texts.
XLSXWRITER_PREFIX=$WINDOWS_CACHE/libxlsxwriter-$XLSXWRITER_VERSION-$(_key static zlib-1.2.13 bundled-minizip dtoa)

# apt-get with a private list of Debian's source indexes: the machine's own
# sources stay as they are. The mirror is the one the machine already uses.
_apt_sources() {
  local d=$WINDOWS_CACHE/apt mirror
  local policy; policy=$(apt-cache policy)
  mirror=$(grep -o -m1 'https\?://[^ ]*/debian ' <<< "$policy" | tr -d ' ')
  [ -n "$mirror" ] || { echo "no Debian mirror in the apt configuration" >&2; return 1; }
  mkdir -p "$d/lists/partial"
  printf 'deb-src %s bookworm main\ndeb-src %s trixie main\n' "$mirror" "$mirror" > "$d/src.list"
  APT_SRC=(-o Dir::Etc::SourceList="$d/src.list" -o Dir::Etc::SourceParts=/dev/null
           -o Dir::State::Lists="$d/lists")
  MIRROR=$mirror
  [ -n "$(ls "$d/lists" 2>/dev/null | grep Sources)" ] || apt-get "${APT_SRC[@]}" update -qq
}

fetch_qt_source() {
  ls "$WINDOWS_CACHE"/sources/qt6-base_*.orig.tar.xz >/dev/null 2>&1 && return 0
  _apt_sources
  mkdir -p "$WINDOWS_CACHE/sources"
  (cd "$WINDOWS_CACHE/sources" && apt-get "${APT_SRC[@]}" source --download-only "$QT_SOURCE_PACKAGE" >/dev/null 2>&1)
}

build_qt_windows() {
  [ -f "$QT_PREFIX/.done" ] && return 0
  local work=$WINDOWS_CACHE/qt-build
  fetch_qt_source
  rm -rf "$work"; mkdir -p "$work"
  echo "unpacking Qt $QT_VERSION" >&2
  tar -C "$work" -xf "$WINDOWS_CACHE"/sources/qt6-base_*.orig.tar.xz
  tar -C "$work" -xf "$WINDOWS_CACHE"/sources/qt6-base_*.debian.tar.xz
  local src; src=$(ls -d "$work"/qtbase-everywhere-src-*)
  for p in "${QT_PATCHES[@]}"; do patch -d "$src" -p1 -s < "$work/debian/patches/$p"; done
  # HarfBuzz's font subsetter is there for PDF output, which is configured
  # out: nothing in Qt calls it, and it is an eighth of HarfBuzz's build.
  sed -i '/src\/hb-subset/d' "$src/src/3rdparty/harfbuzz-ng/CMakeLists.txt"
  mkdir -p "$work/build"
  echo "configuring Qt for Windows (static); the build takes 10-30 minutes on 2 cores" >&2
  (cd "$work/build" && "$src/configure" -prefix "$QT_PREFIX" "${QT_CONFIGURE[@]}" \
     -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN_FILE" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake > "$work/configure.log" 2>&1) \
    || { tail -40 "$work/configure.log" >&2; return 1; }
  cmake --build "$work/build" --parallel "$(nproc)"
  cmake --install "$work/build" > /dev/null
  # Each step's start and end, to see where a cold build's time goes.
  cp "$work/build/.ninja_log" "$QT_PREFIX/build-steps.ninja_log"
  touch "$QT_PREFIX/.done"
  rm -rf "$work"
}

# bookworm's 0.1.1 tarball is gone from the mirrors; trixie's 0.1.2 is there,
# checked against the SHA-256 of trixie's Sources index.
SERIALPORT_ARCHIVE=libserialport_${SERIALPORT_VERSION}.orig.tar.gz
fetch_serialport_source() {
  local archive=$WINDOWS_CACHE/sources/$SERIALPORT_ARCHIVE
  [ -f "$archive" ] && return 0
  _apt_sources
  local index dir sum
  index=$(ls "$WINDOWS_CACHE"/apt/lists/*trixie_main_source_Sources* | head -1)
  # The whole index is read (no early exit): a closed pipe would fail the script.
  local stanza
  stanza=$(/usr/lib/apt/apt-helper cat-file "$index" | awk '/^Package: libserialport$/{p=1} /^$/{p=0} p&&!done{print} p&&/^Directory:/{done=1}')
  dir=$(awk '/^Directory:/{print $2}' <<< "$stanza")
  sum=$(awk -v n="$SERIALPORT_ARCHIVE" '/^Checksums-Sha256:/{c=1;next} /^[^ ]/{c=0} c&&$3==n{print $1}' <<< "$stanza")
  [ -n "$dir" ] && [ -n "$sum" ] || { echo "libserialport not found in trixie's Sources" >&2; return 1; }
  mkdir -p "$WINDOWS_CACHE/sources"
  curl -fsSL -o "$archive.part" "$MIRROR/$dir/$SERIALPORT_ARCHIVE"
  echo "$sum  $archive.part" | sha256sum -c --quiet
  mv "$archive.part" "$archive"
}

build_serialport_windows() {
  [ -f "$SERIALPORT_PREFIX/.done" ] && return 0
  local work=$WINDOWS_CACHE/libserialport-build
  fetch_serialport_source
  rm -rf "$work"; mkdir -p "$work"
  tar -C "$work" -xzf "$WINDOWS_CACHE/sources/$SERIALPORT_ARCHIVE"
  local p here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  for p in "${SERIALPORT_PATCHES[@]}"; do patch -d "$work"/libserialport-* -p1 -s < "$here/$p"; done
  (cd "$work"/libserialport-* && ./configure -q --host=x86_64-w64-mingw32 --enable-static --disable-shared \
      --prefix="$SERIALPORT_PREFIX" CC=x86_64-w64-mingw32-gcc-posix > /dev/null \
   && make -s -j"$(nproc)" > /dev/null && make -s install > /dev/null)
  touch "$SERIALPORT_PREFIX/.done"
  rm -rf "$work"
}

fetch_xlsxwriter_sources() {
  ls "$WINDOWS_CACHE"/sources/libxlsxwriter_*.orig.tar.gz "$WINDOWS_CACHE"/sources/zlib_*.orig.tar.* \
    >/dev/null 2>&1 && return 0
  _apt_sources
  mkdir -p "$WINDOWS_CACHE/sources"
  (cd "$WINDOWS_CACHE/sources" && apt-get "${APT_SRC[@]}" source --download-only \
     "$ZLIB_SOURCE_PACKAGE" "$XLSXWRITER_SOURCE_PACKAGE" >/dev/null 2>&1)
}

# Both static, into one prefix. Debian's zlib source has no win32 makefile:
# its configure cross-builds when CHOST names the target. libxlsxwriter's own
# minizip is used, as Windows has no system one; Debian's build takes the
# system's.
build_xlsxwriter_windows() {
  [ -f "$XLSXWRITER_PREFIX/.done" ] && return 0
  local work=$WINDOWS_CACHE/libxlsxwriter-build
  fetch_xlsxwriter_sources
  rm -rf "$work"; mkdir -p "$work"
  tar -C "$work" -xf "$WINDOWS_CACHE"/sources/zlib_*.orig.tar.*
  tar -C "$work" -xzf "$WINDOWS_CACHE"/sources/libxlsxwriter_*.orig.tar.gz
  (cd "$work"/zlib-* && CHOST=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
      AR=x86_64-w64-mingw32-ar RANLIB=x86_64-w64-mingw32-ranlib \
      ./configure --static --prefix="$XLSXWRITER_PREFIX" > /dev/null \
   && make -s -j"$(nproc)" libz.a > /dev/null && make -s install > /dev/null)
  cmake -S "$work"/libxlsxwriter-* -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN_FILE" \
    -DZLIB_LIBRARY="$XLSXWRITER_PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$XLSXWRITER_PREFIX/include" \
    -DCMAKE_INSTALL_PREFIX="$XLSXWRITER_PREFIX" -DBUILD_SHARED_LIBS=OFF -DUSE_SYSTEM_MINIZIP=OFF -DUSE_DTOA_LIBRARY=ON > /dev/null
  cmake --build "$work/build" --parallel "$(nproc)" > /dev/null
  cmake --install "$work/build" > /dev/null
  touch "$XLSXWRITER_PREFIX/.done"
  rm -rf "$work"
}

# The licences of what datamanage.exe links statically: Qt (LGPL-3, which
# builds on the GPL-3 text), the third-party code inside Qt's Core, Gui and
# Widgets, libserialport (LGPL-3), libxlsxwriter (BSD-2-Clause; its minizip,
# tmpfileplus, md5 and dtoa parts) with zlib, and the compiler's runtime.
WINDOWS_LICENCES=$WINDOWS_CACHE/licences-$QT_VERSION-$SERIALPORT_VERSION-$XLSXWRITER_VERSION
collect_windows_licences() {
  [ -f "$WINDOWS_LICENCES/.done" ] && return 0
  fetch_qt_source
  fetch_serialport_source
  fetch_xlsxwriter_sources
  local work=$WINDOWS_CACHE/licence-work qt part
  rm -rf "$work" "$WINDOWS_LICENCES"; mkdir -p "$work" "$WINDOWS_LICENCES"
  tar -C "$work" -xf "$WINDOWS_CACHE"/sources/qt6-base_*.orig.tar.xz --wildcards \
    '*/LICENSES/LGPL-3.0-only.txt' '*/LICENSES/GPL-3.0-only.txt' \
    '*/src/3rdparty/*/LICENSE*' '*/src/3rdparty/*/LICENCE*' '*/src/3rdparty/*/COPYING*'
  qt=$(ls -d "$work"/qtbase-everywhere-src-*)
  cp "$qt/LICENSES/LGPL-3.0-only.txt" "$WINDOWS_LICENCES/Qt-LGPL-3.0.txt"
  cp "$qt/LICENSES/GPL-3.0-only.txt" "$WINDOWS_LICENCES/GPL-3.0.txt"
  for part in double-conversion easing harfbuzz-ng libpng md4c pcre2 rfc6234 tinycbor zlib blake2 icc; do
    for f in "$qt"/src/3rdparty/$part/{LICENSE,LICENCE,COPYING}*; do
      [ -f "$f" ] && cp "$f" "$WINDOWS_LICENCES/Qt-3rdparty-$part-$(basename "$f" .txt).txt"
    done
  done
  tar -C "$work" -xzf "$WINDOWS_CACHE/sources/$SERIALPORT_ARCHIVE" --wildcards '*/COPYING'
  cp "$work"/libserialport-*/COPYING "$WINDOWS_LICENCES/libserialport-LGPL-3.0.txt"
  tar -C "$work" -xzf "$WINDOWS_CACHE"/sources/libxlsxwriter_*.orig.tar.gz --wildcards '*/License.txt'
  cp "$work"/libxlsxwriter-*/License.txt "$WINDOWS_LICENCES/libxlsxwriter.txt"
  tar -C "$work" -xf "$WINDOWS_CACHE"/sources/zlib_*.orig.tar.* --wildcards '*/LICENSE'
  cp "$work"/zlib-*/LICENSE "$WINDOWS_LICENCES/zlib.txt"
  cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$WINDOWS_LICENCES/mingw-w64-runtime.txt"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$WINDOWS_LICENCES/gcc-runtime.txt" 2>/dev/null ||
    cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$WINDOWS_LICENCES/gcc-runtime.txt"
  rm -rf "$work"
  touch "$WINDOWS_LICENCES/.done"
}

# Qt, libserialport, libxlsxwriter and their licences, built once into the cache. A second
# caller (scripts/test starts this early, in the background) waits for the
# first and then finds them built.
build_windows_libraries() {
  mkdir -p "$WINDOWS_CACHE"
  (
    flock 9
    build_serialport_windows
    build_xlsxwriter_windows
    build_qt_windows
    collect_windows_licences
  ) 9> "$WINDOWS_CACHE/libraries.lock"
}

windows_libraries_built() {
  [ -f "$SERIALPORT_PREFIX/.done" ] && [ -f "$XLSXWRITER_PREFIX/.done" ] && [ -f "$QT_PREFIX/.done" ] &&
    [ -f "$WINDOWS_LICENCES/.done" ]
}
