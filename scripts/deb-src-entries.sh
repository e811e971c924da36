#!/usr/bin/env bash
# The deb-src entries that match the machine's own deb entries: the same archive addresses
# (a mirror or a proxy included), suites, components and options, so that source packages come
# from wherever the binary packages come from.
#
#   scripts/deb-src-entries.sh --list    [apt folder]   one-line entries, for a .list file
#   scripts/deb-src-entries.sh --sources [apt folder]   deb822 stanzas, for a .sources file
#
# The apt folder is /etc/apt unless given. Read are its sources.list, and of sources.list.d/
# the .list and .sources files that apt itself reads, but the files named talvenor-sources.*
# (written from this script's output). Commented and disabled entries are left out; an entry
# of both types keeps its deb-src already and is left out too. Prints nothing when there is
# nothing to add.
set -euo pipefail

mode="${1:-}"
apt_dir="${2:-/etc/apt}"
if [ "$mode" != --list ] && [ "$mode" != --sources ]; then
    echo "usage: $0 --list|--sources [apt folder]" >&2
    exit 2
fi

# apt reads only names of letters, digits, _, - and . in sources.list.d/, in this order.
parts() { # <extension>
    local file name
    [ -d "$apt_dir/sources.list.d" ] || return 0
    for file in "$apt_dir/sources.list.d"/*."$1"; do
        name="$(basename "$file")"
        [ -f "$file" ] || continue
        [[ "$name" =~ ^[A-Za-z0-9_.-]+$ ]] || continue
        [[ "$name" == talvenor-sources.* ]] && continue
        printf '%s\n' "$file"
    done | LC_ALL=C sort
}

one_line() { # <file>: its deb lines as deb-src lines, options and all
    awk '
        { sub(/#.*/, "") }
        $1 == "deb" { sub(/^[ \t]*deb/, "deb-src"); sub(/[ \t]+$/, ""); print }
    ' "$1"
}

deb822() { # <file>: its stanzas of type deb, as stanzas of type deb-src
    awk '
        function flush(   i) {
            if (n > 0 && hasDeb && !hasSrc && enabled)
                { print "Types: deb-src"; for (i = 1; i <= n; i++) print lines[i]; print "" }
            n = 0; hasDeb = 0; hasSrc = 0; enabled = 1; skipping = 0
        }
        BEGIN { flush() }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { if (!skipping) lines[++n] = $0; next }
        {
            field = tolower(substr($0, 1, index($0, ":") - 1))
            value = substr($0, index($0, ":") + 1)
            skipping = 0
            if (field == "types") {
                count = split(value, types, /[ \t]+/)
                for (i = 1; i <= count; i++) {
                    if (types[i] == "deb") hasDeb = 1
                    if (types[i] == "deb-src") hasSrc = 1
                }
                skipping = 1
            } else if (field == "enabled") {
                gsub(/[ \t]/, "", value)
                if (tolower(value) == "no") enabled = 0
                skipping = 1
            } else {
                lines[++n] = $0
            }
        }
        END { flush() }
    ' "$1"
}

if [ "$mode" = --list ]; then
    {
        [ -f "$apt_dir/sources.list" ] && printf '%s\n' "$apt_dir/sources.list"
        parts list
    } | while IFS= read -r file; do one_line "$file"; done
else
    parts sources | while IFS= read -r file; do deb822 "$file"; done
fi
