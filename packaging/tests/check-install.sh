#!/usr/bin/env bash
# Installs the built program into a temporary DESTDIR with prefix /usr, as the Debian package
# does, and checks what a desktop and a user get from it.
#
#   check-install.sh layout <build-dir> <desktop-id> <version> <source-dir>
#       files, desktop entry, metadata, MIME type, icons, manual page, the Debian documents,
#       a stripped program (hardened too when TALVENOR_HARDENED=ON)
#   check-install.sh cli <build-dir> <desktop-id> <version> <source-dir>
#       the installed command line, its data found under share/
# <version> is the program's own, 3.1.0a.
set -euo pipefail
# A listing is read through <(...) when grep -q may stop reading it early: piped, the writer's
# SIGPIPE would fail the check under pipefail.

mode=$1
build=$2
desktop_id=$3
version=$4
source=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
usr=$root/usr
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

need() {
    command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
}

install_into_destdir() {
    need cmake
    # Stripped, as make install and the package install it.
    DESTDIR=$root cmake --install "$build" --prefix /usr --component talvenor --strip >"$work/install.log" ||
        { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
}

# The value of key in the [Desktop Entry] group.
desktop_value() {
    sed -n "s/^$2=//p" "$1" | head -n 1
}

check_layout() {
    need desktop-file-validate
    need appstreamcli
    need xmllint
    need update-mime-database
    need gio
    need file
    need readelf

    local desktop=$usr/share/applications/$desktop_id.desktop
    local metainfo=$usr/share/metainfo/$desktop_id.metainfo.xml
    local mime=$usr/share/mime/packages/talvenor.xml
    local expected=(
        bin/talvenor
        share/talvenor/Talvenor.db
        share/talvenor/Template.dat
        share/applications/$desktop_id.desktop
        share/metainfo/$desktop_id.metainfo.xml
        share/mime/packages/talvenor.xml
        share/icons/hicolor/scalable/apps/talvenor.svg
        share/doc/talvenor/LICENSE
        share/doc/talvenor/THIRD-PARTY-NOTICES.txt
    )
    for size in 16 24 32 48 64 128 256; do
        expected+=("share/icons/hicolor/${size}x${size}/apps/talvenor.png")
    done
    expected+=(
        share/man/man1/talvenor.1.gz
        share/man/ru/man1/talvenor.1.gz
        share/doc/talvenor/copyright
        share/doc/talvenor/changelog.Debian.gz
    )
    for file in "${expected[@]}"; do
        [ -s "$usr/$file" ] || fail "not installed: /usr/$file"
    done
    [ -x "$usr/bin/talvenor" ] || fail "/usr/bin/talvenor is not executable"

    # The data files are the ones the build made, not stale copies.
    for data in Talvenor.db Template.dat; do
        cmp -s "$build/bin/$data" "$usr/share/talvenor/$data" || fail "/usr/share/talvenor/$data differs from the build's"
    done

    # An installed program must not look for libraries in the build tree.
    if readelf -d "$usr/bin/talvenor" | grep -E 'R(UN)?PATH' | grep -q "$build"; then
        fail "/usr/bin/talvenor keeps a library path into the build folder"
    fi

    # The desktop entry: valid, Russian name and comment, opens files with the installed binary,
    # its icon and MIME type are the ones installed.
    desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop_id.desktop"
    [ "$(desktop_value "$desktop" Exec)" = "talvenor %f" ] || fail "Exec is not 'talvenor %f'"
    [ -n "$(desktop_value "$desktop" 'Name\[ru\]')" ] || fail "the desktop entry has no Russian name"
    [ -n "$(desktop_value "$desktop" 'Comment\[ru\]')" ] || fail "the desktop entry has no Russian comment"
    local icon
    icon=$(desktop_value "$desktop" Icon)
    [ -s "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the icon '$icon' of the desktop entry is not installed"
    [ "$(desktop_value "$desktop" MimeType)" = "application/x-talvenor-assessment;" ] ||
        fail "the desktop entry does not open application/x-talvenor-assessment"

    # The metadata: valid offline, launching this desktop entry, providing the same MIME type.
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused the metainfo"
    grep -q "<launchable type=\"desktop-id\">$desktop_id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $desktop_id.desktop"
    grep -q '<mediatype>application/x-talvenor-assessment</mediatype>' "$metainfo" ||
        fail "the metainfo does not name the assessment MIME type"

    # The metadata's release is the program's own version, and its screenshot is a picture
    # of docs/ as published.
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
    local screenshot
    screenshot=$(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$metainfo")
    case $screenshot in
        https://*/docs/*) [ -s "$source/docs/${screenshot##*/docs/}" ] ||
            fail "the metainfo's screenshot $screenshot is not a picture in docs/" ;;
        *) fail "the metainfo has no screenshot of docs/: '$screenshot'" ;;
    esac

    check_manual_page
    check_debian_documents
    check_program_binary

    # The MIME type: well-formed, and a MIME database built from it knows *.tlv.
    xmllint --noout "$mime" || fail "talvenor.xml is not well-formed XML"
    mkdir -p "$work/mime/packages"
    cp "$mime" "$work/mime/packages/"
    update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database refused talvenor.xml"
    grep -qx 'application/x-talvenor-assessment:\*\.tlv' "$work/mime/globs" ||
        fail "the MIME database does not map *.tlv to application/x-talvenor-assessment"
    # A renamed assessment is known by its content: the application id the installed template
    # (and so every file made from it) carries at offset 68.
    cp "$usr/share/talvenor/Template.dat" "$work/renamed-assessment.data"
    local sniffed
    sniffed=$(XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work:/usr/share" \
        gio info -a standard::content-type "$work/renamed-assessment.data" |
        sed -n 's/^ *standard::content-type: //p')
    [ "$sniffed" = application/x-talvenor-assessment ] ||
        fail "a renamed assessment file is recognised as '$sniffed', not by its application id"

    # Every PNG icon has the size of its folder.
    for size in 16 24 32 48 64 128 256; do
        local png=$usr/share/icons/hicolor/${size}x${size}/apps/talvenor.png
        grep -q "PNG image data, $size x $size," <(file "$png") || fail "$png is not a $size x $size PNG"
    done
    xmllint --noout "$usr/share/icons/hicolor/scalable/apps/talvenor.svg" || fail "talvenor.svg is not well-formed"
}

# The manual page in both folders, the same bytes, compressed as Debian wants (gzip -9, no name
# or time stamp), read by man without a warning, in Russian, about the installed version.
check_manual_page() {
    need man
    local page=$usr/share/man/man1/talvenor.1.gz
    cmp -s "$page" "$usr/share/man/ru/man1/talvenor.1.gz" || fail "the two manual pages differ"
    gzip -t "$page" || fail "talvenor.1.gz is not a sound gzip file"
    # Bytes 4-7 of a gzip header: flags (no name) and the time stamp (zero); byte 8: 2 for -9.
    [ "$(od -An -tx1 -j3 -N6 "$page" | tr -d ' \n')" = "000000000002" ] ||
        fail "talvenor.1.gz is not compressed with gzip -9n"
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about talvenor.1: $warnings"
    local text
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
    for word in "ИМЯ" "talvenor - " "КОМАНДЫ" "talvenor report" "--jobs" "КОД ЗАВЕРШЕНИЯ" "Talvenor $version"; do
        grep -qF -- "$word" <<<"$text" || fail "the manual page does not say '$word'"
    done
    if command -v lexgrog >/dev/null; then
        grep -q 'talvenor - ' <(lexgrog "$page") || fail "man-db finds no NAME line in talvenor.1"
    fi
}

# The Debian documents: the changelog as Debian writes it, this release on top; the copyright
# file in the machine-readable format, with every licence it names spelled out or referred to.
check_debian_documents() {
    local doc=$usr/share/doc/talvenor
    gzip -t "$doc/changelog.Debian.gz" || fail "changelog.Debian.gz is not a sound gzip file"
    zcat "$doc/changelog.Debian.gz" | head -n 1 | grep -qE "^talvenor \($version-[0-9]+\) [a-z]+; urgency=" ||
        fail "the changelog's first entry is not talvenor ($version-N)"
    head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file is not in the machine-readable format"
    for license in Expat LGPL-3 BSD-3-clause Bitstream-Vera; do
        grep -qx "License: $license" "$doc/copyright" || fail "the copyright file has no $license paragraph"
    done
}

# The program as installed: stripped of symbols and debugging data; with the hardening Debian
# asks for when the build was configured with it.
check_program_binary() {
    local program=$usr/bin/talvenor
    if grep -qE ' \.(symtab|debug_info) ' <(readelf -S --wide "$program"); then
        fail "/usr/bin/talvenor is not stripped"
    fi
    if [ "${TALVENOR_HARDENED:-OFF}" = ON ]; then
        grep -q GNU_RELRO <(readelf -lW "$program") || fail "/usr/bin/talvenor has no read-only relocations"
        grep -qE 'BIND_NOW|FLAGS_1.*NOW' <(readelf -dW "$program") || fail "/usr/bin/talvenor is not linked with -z now"
        grep -qE 'Type: +DYN' <(readelf -hW "$program") || fail "/usr/bin/talvenor is not position-independent"
        grep -q '__[a-z_]*_chk' <(readelf -sW --dyn-syms "$program") ||
            fail "/usr/bin/talvenor calls no checked function (_FORTIFY_SOURCE)"
    fi
}

check_cli() {
    local talvenor=$usr/bin/talvenor
    local output
    output=$(timeout 60 "$talvenor" --version) || fail "talvenor --version failed"
    case $output in
        *"$version"*) ;;
        *) fail "talvenor --version does not name $version: $output" ;;
    esac

    # A fresh assessment made from the installed template; the program's data comes from
    # /usr/share/talvenor, the only place it exists inside this DESTDIR.
    cp "$usr/share/talvenor/Template.dat" "$work/child.tlv"
    timeout 60 "$talvenor" check "$work/child.tlv" || fail "talvenor check refused a fresh assessment"
}

install_into_destdir
case $mode in
    layout) check_layout ;;
    cli) check_cli ;;
    *) echo "unknown mode $mode" >&2; exit 2 ;;
esac

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install ($mode): all checks passed"
