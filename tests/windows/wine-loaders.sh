# Which Wine runs what, found by trying, for run-windows-tests.sh (sourced; sets nothing but
# functions and wine_loader_dirs).
#
# The programs are 64-bit and run through Wine's 64-bit loader. The command `wine` cannot be
# trusted for them: Debian's starts the 32-bit loader whenever wine32 is installed, and on a
# machine whose kernel runs no 32-bit programs that loader dies at once (Exec format error).
# The installer is a 32-bit program: it is checked only where a 32-bit Windows program was
# seen to run.

# Where distributions keep the loader when no wine64 is on the PATH: Debian and Ubuntu
# (/usr/lib/wine), Fedora and openSUSE (/usr/lib64/wine), WineHQ's packages (/opt).
wine_loader_dirs="${WINE_LOADER_DIRS:-/usr/lib/wine /usr/lib64/wine /opt/wine-stable/bin /opt/wine-devel/bin /opt/wine-staging/bin}"

# Prints the first loader that starts here and says which Wine it is: wine64 on the PATH, then
# wine64 in the folders above, last plain wine (a Wine of one loader, 64-bit, runs both kinds
# of program). Fails, saying what was tried, when none starts.
find_wine64_loader() {
    local candidate dir tried=()
    local candidates=("$(command -v wine64 2>/dev/null || true)")
    for dir in $wine_loader_dirs; do candidates+=("$dir/wine64"); done
    candidates+=("$(command -v wine 2>/dev/null || true)")
    for candidate in "${candidates[@]}"; do
        [ -n "$candidate" ] && [ -x "$candidate" ] && [ ! -d "$candidate" ] || continue
        if "$candidate" --version >/dev/null 2>&1; then
            echo "$candidate"
            return 0
        fi
        tried+=("$candidate")
    done
    echo "no Wine loader starts here (tried: ${tried[*]:-nothing found})" >&2
    return 1
}

# Writes the smallest 32-bit Linux program (i386: exit(42)) to <file>.
write_elf32_probe() { # <file>
    printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00'\
'\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00'\
'\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00'\
'\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$1"
    chmod 700 "$1"
}

# Whether the kernel runs 32-bit programs: the probe is run. Prints what the system said when
# it does not.
kernel_runs_32bit() { # <work folder>
    local probe="$1/probe-elf32" said status
    write_elf32_probe "$probe"
    said="$("$probe" 2>&1)"
    status=$?
    if [ "$status" -eq 42 ]; then
        return 0
    fi
    echo "${said:-status $status}" | tail -n 1 | sed 's/^.*: //'
    return 1
}

# Writes the NSIS script of a 32-bit Windows program made as the installer is made, which ends
# with status 42 and does nothing else.
write_windows32_probe_script() { # <file.nsi> <output .exe>
    cat >"$1" <<NSIS
Unicode true
RequestExecutionLevel user
SilentInstall silent
Name "probe"
OutFile "$2"
Section
    SetErrorLevel 42
SectionEnd
NSIS
}

# Prints nothing when the 32-bit Windows program <probe.exe> ran through <wine command> and
# ended with status 42; otherwise why 32-bit Windows programs do not run here. The kernel is
# asked only to say why.
windows32_unavailable_reason() { # <work folder> <probe.exe> <wine command...>
    local work="$1" probe="$2" said status kernel
    shift 2
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "there is no command $1 for 32-bit Windows programs"
        return 0
    fi
    said="$("$@" "$probe" 2>&1)"
    status=$?
    [ "$status" -eq 42 ] && return 0
    if kernel="$(kernel_runs_32bit "$work")"; then
        echo "Wine here runs no 32-bit Windows program: $1 ended a 32-bit probe with status $status" \
            "($(echo "$said" | grep -v '^[[:space:]]*$' | tail -n 1))"
    else
        echo "the kernel of this machine runs no 32-bit programs (a 32-bit probe: $kernel)"
    fi
}
