#!/usr/bin/env bash
# Builds Qt's qtbase for 64-bit Windows (mingw-w64, posix threads) from Debian's own source of
# the Qt the Linux build uses, once per machine, into a cache outside the tree. Prints the
# folder of the result. Takes about half an hour on two cores the first time; afterwards it only
# checks that the cached Qt is there.
#
#   scripts/build-windows-qt.sh            build when missing, print the folder
#   scripts/build-windows-qt.sh --where    print the folder the cache would use, build nothing
set -euo pipefail

cache_root="${TALVENOR_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/talvenor}"
qt_version="$(dpkg-query -W -f='${Version}\n' qt6-base-dev 2>/dev/null | head -n 1 || true)"
upstream="${qt_version%%+*}"
# The key names what changes the result: Qt's version (the source is Debian's of that version).
key="qt-${upstream:-unknown}-mingw64"
prefix="$cache_root/$key"
stamp="$prefix/talvenor-build.txt"

if [ "${1:-}" = "--where" ]; then
    echo "$prefix"
    exit 0
fi
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# Debian's source packages, from the same archive addresses as the machine's binary packages
# (whatever mirror its deb entries name): the matching deb-src entries, derived from them.
if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
    here="$(cd "$(dirname "$0")" && pwd)"
    list="$("$here/deb-src-entries.sh" --list)"
    stanzas="$("$here/deb-src-entries.sh" --sources)"
    if [ -z "$list$stanzas" ]; then
        echo "No deb entry in the machine's apt sources (/etc/apt) to take the deb-src entries from." >&2
        exit 1
    fi
    for kind in list sources; do
        entries="$list"
        [ "$kind" = sources ] && entries="$stanzas"
        target="/etc/apt/sources.list.d/talvenor-sources.$kind"
        if [ -n "$entries" ]; then
            echo "Adding the deb-src entries of the machine's deb entries ($target)" >&2
            printf '%s\n' "$entries" | $sudo tee "$target" >/dev/null
        else
            $sudo rm -f "$target"
        fi
    done
    $sudo apt-get update -qq
fi

packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 ninja-build tcl dpkg-dev
    qt6-base-dev qt6-base-dev-tools xz-utils)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
gcc_version="$(x86_64-w64-mingw32-g++-posix -dumpfullversion)"

# The sources are fetched and prepared once; an interrupted build starts again from them.
work="$cache_root/work-$key"
mkdir -p "$work"
cd "$work"
if [ ! -f "$work/sources-ready" ]; then
    rm -rf "$work"/*
    echo "Fetching the sources of qt6-base $qt_version and sqlite3 into $work" >&2
    apt-get source --only-source -qq "qt6-base=$qt_version" >&2
    sqlite_version="$(dpkg-query -W -f='${Version}\n' libsqlite3-0 | head -n 1)"
    apt-get source --only-source -qq "sqlite3=$sqlite_version" >&2
    qt_src="$(find . -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)"
    sqlite_src="$(find . -maxdepth 1 -type d -name 'sqlite3-*' | head -n 1)"
    # Debian leaves Qt's bundled SQLite out: make the amalgamation from Debian's sqlite3 source.
    echo "Making SQLite's amalgamation" >&2
    (cd "$sqlite_src" && ./configure >/dev/null && make -s sqlite3.c >/dev/null)
    mkdir -p "$work/sqlite"
    cp "$sqlite_src/sqlite3.c" "$sqlite_src/sqlite3.h" "$work/sqlite/"
    echo "$sqlite_version" > "$work/sources-ready"
fi
sqlite_version="$(cat "$work/sources-ready")"
qt_src="$work/$(cd "$work" && find . -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)"
rm -rf "$work/build"

cat > "$work/mingw64.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

# The stamp file, written last, marks a complete installation.
rm -rf "$prefix"

# SQLite as a DLL of its own, which Qt's SQLite plugin and the program both link: the program
# sets a progress handler on the plugin's connections (it stops runaway statements), which
# only works when both use one copy of SQLite. A copy built into the plugin would be out of
# the program's reach.
echo "Building sqlite3.dll" >&2
mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"
x86_64-w64-mingw32-gcc-posix -O2 -shared -o "$prefix/bin/sqlite3.dll" "$work/sqlite/sqlite3.c" \
    -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_UNLOCK_NOTIFY \
    -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_THREADSAFE=1 \
    -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a" -static-libgcc
cp "$work/sqlite/sqlite3.h" "$prefix/include/"
echo "Configuring Qt for x86_64-w64-mingw32 (installs to $prefix)" >&2
cmake -S "$qt_src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/mingw64.cmake" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_opengl_dynamic=ON -DFEATURE_tabletevent=OFF \
    -DFEATURE_testlib=OFF -DFEATURE_xml=OFF \
    -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
    -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a" \
    -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF \
    -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    >&2
echo "Building Qt (about half an hour on two cores)" >&2
cmake --build "$work/build" --parallel "$(nproc)" >&2
cmake --install "$work/build" >&2

{
    echo "qt6-base $qt_version for x86_64-w64-mingw32, posix threads"
    echo "compiler: x86_64-w64-mingw32-g++-posix $gcc_version"
    echo "sqlite3: $sqlite_version (sqlite3.dll built from Debian's source)"
    echo "built: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
} > "$stamp.partial"
mv "$stamp.partial" "$stamp"
rm -rf "$work"
echo "$prefix"
