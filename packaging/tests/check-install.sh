#!/usr/bin/env bash
# Installs the built program into a temporary DESTDIR with prefix /usr, as the Debian package
# does, and checks what a desktop and a user get from it.
#
#   check-install.sh layout <build-dir> <desktop-id> <version>   files, desktop entry, metadata,
#                                                                MIME type, icons
#   check-install.sh cli <build-dir> <desktop-id> <version>      the installed command line, its
#                                                                data found under share/
set -euo pipefail

mode=$1
build=$2
desktop_id=$3
version=$4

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
    DESTDIR=$root cmake --install "$build" --prefix /usr --component talvenor >"$work/install.log" ||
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
        file "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not a $size x $size PNG"
    done
    xmllint --noout "$usr/share/icons/hicolor/scalable/apps/talvenor.svg" || fail "talvenor.svg is not well-formed"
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
