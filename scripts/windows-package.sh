#!/usr/bin/env bash
# Lays out the portable Windows folder from a cross build, zips it and makes the installer.
#
#   scripts/windows-package.sh <cross build folder> <Windows Qt folder> <version>
#
# The folder, build-windows/Talvenor-<version>-win64/:
#   talvenor.exe, talvenor-cli.exe       the window and the console program for cmd and scripts
#   *.dll                                Qt, SQLite and the mingw runtime, as the programs need them
#   platforms/ sqldrivers/ imageformats/ styles/   Qt's plugins
#   translations/qtbase_ru.qm            Qt's own dialogs in Russian
#   Talvenor.db, Template.dat            the questionnaire and the empty assessment
#   LICENSE.txt, THIRD-PARTY-NOTICES.txt, licenses/
set -euo pipefail

build="$(cd "$1" && pwd)"
qt="$(cd "$2" && pwd)"
version="$3"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
name="Talvenor-$version-win64"
out="$build/$name"
objdump=x86_64-w64-mingw32-objdump
gcc_runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
dll_folders=("$qt/bin" "$gcc_runtime" /usr/x86_64-w64-mingw32/lib /usr/x86_64-w64-mingw32/bin)

rm -rf "$out"
mkdir -p "$out"/{platforms,sqldrivers,imageformats,styles,translations,licenses}
cp "$build/bin/talvenor.exe" "$build/bin/talvenor-cli.exe" "$build/bin/Talvenor.db" \
    "$build/bin/Template.dat" "$out/"
# The window on Windows; offscreen draws the documents of the command line without a display.
cp "$qt/plugins/platforms/qwindows.dll" "$qt/plugins/platforms/qoffscreen.dll" "$out/platforms/"
cp "$qt/plugins/sqldrivers/qsqlite.dll" "$out/sqldrivers/"
cp "$qt"/plugins/imageformats/*.dll "$out/imageformats/"
cp "$qt"/plugins/styles/*.dll "$out/styles/"
cp /usr/share/qt6/translations/qtbase_ru.qm "$out/translations/"
cp "$source_dir/LICENSE" "$out/LICENSE.txt"
cp "$source_dir/packaging/THIRD-PARTY-NOTICES.txt" "$out/THIRD-PARTY-NOTICES.txt"
cp "$source_dir"/packaging/licenses/*.txt "$out/licenses/"

# Every DLL an executable or plugin names, and the DLLs those name, found among Qt's and the
# mingw runtime's; the system's own (KERNEL32.dll and the like) are not found and stay out.
find_dll() {
    local dll="$1" folder match
    for folder in "${dll_folders[@]}"; do
        match="$(find "$folder" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null)"
        if [ -n "$match" ]; then
            echo "$match"
            return
        fi
    done
}
queue=("$out"/*.exe "$out"/*/*.dll)
declare -A seen=()
while [ ${#queue[@]} -gt 0 ]; do
    file="${queue[0]}"
    queue=("${queue[@]:1}")
    while read -r dll; do
        key="${dll,,}"
        [ -n "${seen[$key]:-}" ] && continue
        seen[$key]=1
        found="$(find_dll "$dll")"
        if [ -n "$found" ]; then
            cp "$found" "$out/"
            queue+=("$out/$(basename "$found")")
        fi
    done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Smaller downloads: no symbols in what we ship.
x86_64-w64-mingw32-strip --strip-unneeded "$out"/*.exe "$out"/*.dll "$out"/*/*.dll

rm -f "$build/$name.zip"
(cd "$build" && zip -qr9 "$name.zip" "$name")

makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DSOURCE="$out" -DOUTFILE="$build/$name-setup.exe" \
    -DICON="$build/app/icons/appicon/talvenor.ico" \
    "$source_dir/packaging/windows/talvenor.nsi"

echo "$build/$name"
echo "$build/$name.zip ($(du -k "$build/$name.zip" | cut -f1) KiB)"
echo "$build/$name-setup.exe ($(du -k "$build/$name-setup.exe" | cut -f1) KiB)"
