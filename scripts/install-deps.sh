#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
set -euo pipefail
#   scripts/install-deps.sh            the Linux build and its tests
#   scripts/install-deps.sh windows    also the Windows cross build, its packages and Wine
packages=(
    cmake make g++ clang clang-format
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev libsqlite3-dev
    libpng-dev zlib1g-dev libisal-dev
    fonts-dejavu-core fonts-dejavu-extra fontconfig qt6-translations-l10n
    poppler-utils desktop-file-utils appstream libxml2-utils shared-mime-info libglib2.0-bin file binutils dpkg-dev
    # make lintian: Debian's checks of the package; man-db: the install test reads the manual page
    lintian man-db
    # the CSV export is read back by the spreadsheet people open it in, headless, and by
    # Python's csv module
    libreoffice-calc python3
    # setpriv: run as root, the permission tests drop to the user nobody
    util-linux
)
if [ "${1:-}" = "windows" ]; then
    packages+=(
        g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev ninja-build tcl
        nsis zip
        # make test-windows: the programs under Wine, the window under Xvfb
        # fonts-wine: Wine's own Tahoma, the window's font on Windows; wine32: the installer
        # NSIS makes is a 32-bit program
        wine wine64 wine32:i386 fonts-wine xvfb xauth x11-utils x11-apps netpbm
    )
fi
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
