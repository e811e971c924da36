#!/usr/bin/env bash
# tests/windows/wine-loaders.sh with stand-ins for Wine made here: the 64-bit loader is found
# by starting each candidate, never guessed from what is installed, and a machine whose 32-bit
# Windows programs do not start gets a reason rather than a failure. The 32-bit Linux probe
# is run for real: its answer must agree with what this machine does with it.
#
#   test-wine-loaders.sh <source folder>
set -uo pipefail

source "$1/tests/windows/wine-loaders.sh"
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

# A stand-in that starts (prints a version, or ends with <status>) or dies as a 32-bit loader
# does on a kernel without 32-bit programs.
starts() { # <path> [status]
    mkdir -p "$(dirname "$1")"
    printf '#!/bin/sh\n[ "$1" = --version ] && { echo wine-8.0; exit 0; }\nexit %s\n' "${2:-0}" >"$1"
    chmod +x "$1"
}
dies() { # <path>
    mkdir -p "$(dirname "$1")"
    printf '#!/bin/sh\necho "%s: 36: exec: /usr/lib/wine/wine: Exec format error" >&2\nexit 2\n' "$1" >"$1"
    chmod +x "$1"
}
# Runs find_wine64_loader with only <bin> on the PATH (no Wine of the machine), and
# <dirs> as the loader folders.
find_in() { # <bin> <dirs>
    PATH="$1" wine_loader_dirs="$2" find_wine64_loader 2>"$work/find.err"
}

# Debian with wine32 installed: wine dies, Debian's 64-bit loader in /usr/lib/wine starts.
case1="$work/debian"
dies "$case1/bin/wine"
starts "$case1/lib/wine/wine64"
found="$(find_in "$case1/bin" "$case1/lib/nothing $case1/lib/wine")"
[ "$found" = "$case1/lib/wine/wine64" ]
check "wine dies, the 64-bit loader of the lib folder is taken" $? "found '$found'"

# wine64 on the PATH comes first, before a loader folder.
case2="$work/path"
dies "$case2/bin/wine"
starts "$case2/bin/wine64"
starts "$case2/lib/wine64"
found="$(find_in "$case2/bin" "$case2/lib")"
[ "$found" = "$case2/bin/wine64" ]
check "wine64 on the PATH is taken first" $? "found '$found'"

# A wine64 that does not start is passed over.
case3="$work/broken"
dies "$case3/bin/wine64"
dies "$case3/bin/wine"
starts "$case3/opt/wine64"
found="$(find_in "$case3/bin" "$case3/opt")"
[ "$found" = "$case3/opt/wine64" ]
check "a wine64 that does not start is passed over" $? "found '$found'"

# A Wine of one loader: no wine64 anywhere, wine itself starts.
case4="$work/single"
starts "$case4/bin/wine"
found="$(find_in "$case4/bin" "$case4/lib")"
[ "$found" = "$case4/bin/wine" ]
check "with no wine64, a wine that starts is taken" $? "found '$found'"

# Nothing starts: a failure that names what was tried.
case5="$work/none"
dies "$case5/bin/wine"
found="$(find_in "$case5/bin" "$case5/lib")"
status=$?
[ "$status" -ne 0 ] && [ -z "$found" ] && grep -qF "$case5/bin/wine" "$work/find.err"
check "no loader starts: fails, naming what was tried" $? "status $status, '$found', $(cat "$work/find.err")"

# The 32-bit Linux probe against this machine: exec on its own says whether the kernel runs it.
write_elf32_probe "$work/elf32"
"$work/elf32" >/dev/null 2>&1
direct=$?
said="$(kernel_runs_32bit "$work")"
probe=$?
if [ "$direct" -eq 42 ]; then
    [ "$probe" -eq 0 ] && [ -z "$said" ]
    check "this kernel runs 32-bit programs, and the probe says so" $? "'$said'"
else
    [ "$probe" -ne 0 ] && [ -n "$said" ]
    check "this kernel runs no 32-bit programs, and the probe says why: $said" $? "status $probe"
fi

# The installer's check: runs where a 32-bit Windows program ended as it should.
touch "$work/probe.exe"
starts "$work/w32/ran" 42
reason="$(windows32_unavailable_reason "$work" "$work/probe.exe" "$work/w32/ran")"
[ -z "$reason" ]
check "a 32-bit Windows program runs: no reason, the check runs" $? "'$reason'"

dies "$work/w32/dies"
reason="$(windows32_unavailable_reason "$work" "$work/probe.exe" "$work/w32/dies")"
if [ "$direct" -eq 42 ]; then
    grep -q "^Wine here runs no 32-bit Windows program: .*status 2 (.*Exec format error)$" <<<"$reason"
else
    grep -q "^the kernel of this machine runs no 32-bit programs (a 32-bit probe: .\+)$" <<<"$reason"
fi
check "the 32-bit loader dies: reported with the reason: $reason" $?

starts "$work/w32/other" 1
reason="$(windows32_unavailable_reason "$work" "$work/probe.exe" "$work/w32/other")"
[ -n "$reason" ]
check "a probe ending with another status is not taken for a run" $? "'$reason'"

reason="$(windows32_unavailable_reason "$work" "$work/probe.exe" "$work/w32/missing")"
[ "$reason" = "there is no command $work/w32/missing for 32-bit Windows programs" ]
check "no command for 32-bit programs: reported" $? "'$reason'"

# The NSIS script of the probe names the program it makes and ends with status 42.
write_windows32_probe_script "$work/probe.nsi" "$work/probe out.exe"
grep -qx 'OutFile "'"$work"'/probe out.exe"' "$work/probe.nsi" && grep -q 'SetErrorLevel 42' "$work/probe.nsi"
check "the probe's NSIS script" $?

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
