#!/usr/bin/env bash
# scripts/deb-src-entries.sh on apt folders made here: the deb-src entries name the archive
# addresses of the folder's own deb entries (a mirror's here, never another), keep their
# options, and leave out what apt itself would not read. apt then reads the result as the
# matching source indexes (apt-get --print-uris update fetches nothing).
#
#   test-deb-src-entries.sh <source folder>
set -uo pipefail

script="$1/scripts/deb-src-entries.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passed=0
check() { # <name> <0 when it held> [what was found]
    if [ "$2" -eq 0 ]; then
        echo "ok    $1"
        passed=$((passed + 1))
    else
        echo "FAIL  $1${3:+: $3}"
        failures=$((failures + 1))
    fi
}

# One folder in both formats, as a machine behind a mirror has it.
apt="$work/apt"
mkdir -p "$apt/sources.list.d"
cat >"$apt/sources.list" <<'LIST'
# the machine's archive, through a mirror
deb http://mirror.example.net/debian bookworm main contrib # main and contrib
deb-src http://mirror.example.net/debian bookworm main
  deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] https://mirror.example.net/debian-security bookworm-security main
#deb http://commented.example.net/debian bookworm main
LIST
cat >"$apt/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
# http://snapshot.example.net/archive/debian/20250520T000000Z
URIs: http://mirror.example.net/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://both.example.net/debian
Suites: bookworm
Components: main

Enabled: no
Types: deb
URIs: http://disabled.example.net/debian
Suites: bookworm
Components: main

types: deb
uris: http://inline-key.example.net/debian
suites: bookworm
components: main
signed-by:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZKey
 -----END PGP PUBLIC KEY BLOCK-----
SOURCES
echo "deb http://renamed.example.net/debian bookworm main" >"$apt/sources.list.d/old.list.disabled"
echo "deb http://own.example.net/debian bookworm main" >"$apt/sources.list.d/talvenor-sources.list"
printf 'Types: deb\nURIs: http://extra.example.net/debian\nSuites: bookworm\nComponents: main\n' \
    >"$apt/sources.list.d/extra.sources"

list="$("$script" --list "$apt")"
check "--list exits 0" $?
expected_list="deb-src http://mirror.example.net/debian bookworm main contrib
deb-src [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] https://mirror.example.net/debian-security bookworm-security main"
[ "$list" = "$expected_list" ]
check "--list: the deb lines of sources.list as deb-src, options kept, comments left out" $? "$list"

sources="$("$script" --sources "$apt")"
check "--sources exits 0" $?
expected_sources="Types: deb-src
URIs: http://mirror.example.net/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
uris: http://inline-key.example.net/debian
suites: bookworm
components: main
signed-by:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZKey
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb-src
URIs: http://extra.example.net/debian
Suites: bookworm
Components: main"
[ "$sources" = "$expected_sources" ]
check "--sources: enabled deb stanzas in apt's order, every other field kept" $? "$sources"

! grep -q "deb\.debian\.org" <<<"$list$sources"
check "no address the folder does not name" $?

# apt reads what was derived as the source indexes of the mirror.
out="$work/out"
mkdir -p "$out/parts" "$out/lists/partial"
printf '%s\n' "$list" >"$out/parts/talvenor-sources.list"
printf '%s\n' "$sources" >"$out/parts/talvenor-sources.sources"
uris="$(apt-get -o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$out/parts" \
    -o Dir::State::Lists="$out/lists" --print-uris update 2>&1)"
status=$?
wanted=("http://mirror.example.net/debian/dists/bookworm/main/source/Sources"
    "http://mirror.example.net/debian/dists/bookworm/contrib/source/Sources"
    "http://mirror.example.net/debian/dists/bookworm-updates/main/source/Sources"
    "https://mirror.example.net/debian-security/dists/bookworm-security/main/source/Sources"
    "http://inline-key.example.net/debian/dists/bookworm/main/source/Sources")
missing=""
for uri in "${wanted[@]}"; do grep -qF "'$uri" <<<"$uris" || missing="$missing $uri"; done
[ "$status" -eq 0 ] && [ -z "$missing" ]
check "apt reads the derived entries as the mirror's source indexes" $? "status $status, missing$missing: $uris"

# A folder with no deb entry at all gives nothing, and so does a missing one.
empty="$work/empty"
mkdir -p "$empty"
[ -z "$("$script" --list "$empty")" ] && [ -z "$("$script" --sources "$empty")" ] &&
    [ -z "$("$script" --sources "$work/nowhere")" ]
check "a folder without deb entries gives nothing" $?

"$script" --wrong "$apt" >/dev/null 2>&1
[ $? -eq 2 ]
check "an unknown mode is refused with status 2" $?

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
