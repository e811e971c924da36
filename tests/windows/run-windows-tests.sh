#!/usr/bin/env bash
# make test-windows: the Windows build, run under Wine, against the Linux build on the same
# assessment files. Both programs run in the folder of the files, so that every line names a
# file the same way; what they print and the status they end with must agree, and what they
# write must hold the same content. Last, the window starts under Xvfb and a screenshot of it
# is kept in the Windows build folder. The programs run through Wine's 64-bit loader; the
# installer, a 32-bit program, is checked where a 32-bit Windows program runs, and is otherwise
# reported as not run, with the reason (a machine whose kernel runs no 32-bit programs).
#
#   run-windows-tests.sh <native build folder> <Windows build folder>
set -uo pipefail

source "$(dirname "$0")/wine-loaders.sh"
native="$(cd "$1" && pwd)"
windows="$(cd "$2" && pwd)"
linux_program="$native/bin/talvenor"
helper="$native/tools/windowsfixtures"
portable="$(find "$windows" -maxdepth 1 -type d -name 'Talvenor-*-win64' | head -n 1)"
if [ -z "$portable" ] || [ ! -x "$linux_program" ] || [ ! -x "$helper" ]; then
    echo "run-windows-tests.sh: build both first (make windows)" >&2
    exit 2
fi

work="$windows/test-windows"
rm -rf "$work"
mkdir -p "$work/files" "$work/linux" "$work/windows"
chmod 700 "$work"
export LC_ALL=C.UTF-8
# A fresh Wine each run: a prefix made before the installed Wine changed may no longer start.
export WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG=-all
# No prompts for Wine's .NET and browser engines, which the program never uses.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The programs find no display unless the window test gives them one; the native helper
# draws offscreen.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
helper() { QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$helper" "$@"; }
if ! loader="$(find_wine64_loader)"; then
    echo "run-windows-tests.sh: Wine does not start (scripts/install-deps.sh windows installs it)" >&2
    exit 2
fi
echo "Wine's 64-bit loader: $loader"
# Every program and every Wine tool they need go through it; a process Wine starts from them
# is started by the same loader.
wine64() { WINELOADER="$loader" "$loader" "$@"; }

failures=0
passed=0
not_run=0
report() { # <name> <0 when it held> [what differed]
    if [ "$2" -eq 0 ]; then
        echo "ok    $1"
        passed=$((passed + 1))
    else
        echo "FAIL  $1${3:+: $3}"
        failures=$((failures + 1))
    fi
}

# Runs one program in the folder of the files: <linux|windows> <out prefix> <arguments...>.
# Leaves <prefix>.out, <prefix>.err and <prefix>.status in the work folder.
run() {
    local system="$1" prefix="$work/$2"
    shift 2
    if [ "$system" = linux ]; then
        (cd "$work/files" && "$linux_program" "$@") >"$prefix.out" 2>"$prefix.err"
    else
        (cd "$work/files" && wine64 "$portable/talvenor-cli.exe" "$@") >"$prefix.out" 2>"$prefix.err"
    fi
    echo $? >"$prefix.status"
}

# A line that names a file by its full path (a journal beside it, say) names it in the
# system's own way: both are cut back to the path within the folder of the files.
normalise() { # <file>
    perl -CSD -pi -e 'BEGIN { ($l, $w) = @ARGV[0, 1]; @ARGV = ($ARGV[2]) }
        s/\Q$l\E//g; s/\Q$w\E//gi' "$work/files/" "$windows_files\\" "$1"
}

# Runs both and requires the same standard output, standard error and exit status.
same() { # <name> <arguments...>
    local name="$1"
    shift
    run linux "$name.linux" "$@"
    run windows "$name.windows" "$@"
    local differs=""
    for part in out err status; do
        normalise "$work/$name.linux.$part"
        normalise "$work/$name.windows.$part"
        cmp -s "$work/$name.linux.$part" "$work/$name.windows.$part" || differs="$differs $part"
    done
    report "$name: $*" "${#differs}" "differs in${differs} (see $work/$name.*)"
}

# Both runs of <name> ended with status 0 and wrote nothing on standard error (a crash under
# Wine says so there, whatever the status).
succeeded() { # <name>
    local system
    for system in linux windows; do
        [ "$(cat "$work/$1.$system.status")" = 0 ] && [ ! -s "$work/$1.$system.err" ] || return 1
    done
}

echo "Preparing Wine in $WINEPREFIX"
wine64 wineboot --init >/dev/null 2>&1
wineserver -w

windows_files="$(wine64 winepath -w "$work/files" 2>/dev/null | tr -d '\r')"
mapfile -t files < <(helper files "$native/bin/Template.dat" "$work/files")
sound=("${files[@]:0:2}")
echo "${#files[@]} assessment files, ${#sound[@]} of them sound and answered"

# --version
run windows version --version
version_line="$(cat "$work/version.out")"
expected="$("$linux_program" --version)"
[ "$version_line" = "$expected" ] && [ "$(cat "$work/version.status")" = 0 ]
report "--version prints \"$expected\"" $? "printed \"$version_line\""

# check: every file, sound and damaged, in one run and one by one for the sound ones.
same check-all check "${files[@]}"
same check-sound check "${sound[@]}"
same check-missing check "no such file.tlv"
same usage frobnicate

# export: JSON and CSV of the same file, byte for byte.
for file in "${sound[@]}"; do
    same "export-json-$file" export --format json "$file"
done
same export-csv export --format csv "${sound[@]}"

# report: the images hold the same pixels, the documents the same text.
run linux report-png.linux report --format png --output ../linux "${sound[@]}"
run windows report-png.windows report --format png --output ../windows "${sound[@]}"
succeeded report-png
report "report --format png: both succeed and print nothing on standard error" $? "see $work/report-png.*"
for file in "${sound[@]}"; do
    image="${file%.tlv}.png"
    helper samepixels "$work/linux/$image" "$work/windows/$image" 2>"$work/pixels.err"
    report "report --format png: $image has the same pixels" $? "$(cat "$work/pixels.err")"
done
run linux report-pdf.linux report --format pdf --output ../linux "${sound[@]}"
run windows report-pdf.windows report --format pdf --output ../windows "${sound[@]}"
succeeded report-pdf
report "report --format pdf: both succeed and print nothing on standard error" $? "see $work/report-pdf.*"
for pdf in "$work"/linux/*.pdf; do
    name="$(basename "$pdf")"
    pdftotext -layout "$pdf" "$work/linux/$name.txt"
    pdftotext -layout "$work/windows/$name" "$work/windows/$name.txt" 2>/dev/null
    cmp -s "$work/linux/$name.txt" "$work/windows/$name.txt"
    report "report --format pdf: $name has the same text" $? \
        "diff $work/linux/$name.txt $work/windows/$name.txt"
done

# The installer, silent, in a Wine of its own: the program under Program Files and working,
# the Start menu entry, .tlv files opened by talvenor.exe; the uninstaller takes all of that
# away again but an assessment file saved in the program's folder.
installer="$(find "$windows" -maxdepth 1 -name 'Talvenor-*-win64-setup.exe' | head -n 1)"
installer_prefix="$work/wine-installer"
# The probe: a 32-bit program made as the installer is, run by the command that runs the
# installer (wine, which picks Wine's 32-bit loader where there is one).
probe_script="$work/probe-windows32.nsi"
write_windows32_probe_script "$probe_script" "$work/probe-windows32.exe"
if ! makensis -V1 "$probe_script" >"$work/probe-windows32.log" 2>&1; then
    installer_skipped="the 32-bit probe was not made (makensis: see $work/probe-windows32.log)"
else
    WINEPREFIX="$installer_prefix" wine64 wineboot --init >/dev/null 2>&1
    WINEPREFIX="$installer_prefix" wineserver -w
    installer_skipped="$(WINEPREFIX="$installer_prefix" windows32_unavailable_reason "$work" \
        "$work/probe-windows32.exe" wine)"
    WINEPREFIX="$installer_prefix" wineserver -w
fi
if [ -n "$installer_skipped" ]; then
    echo "not run  the installer's check: $installer_skipped"
    not_run=$((not_run + 1))
else
    (
        export WINEPREFIX="$installer_prefix"
        wine "$installer" /S
        wineserver -w
        installed="$WINEPREFIX/drive_c/Program Files/Talvenor"
        problems=()
        [ "$(wine "C:\\Program Files\\Talvenor\\talvenor-cli.exe" --version)" = "$("$linux_program" --version)" ] ||
            problems+=("the installed talvenor-cli.exe --version")
        [ -f "$installed/Talvenor.db" ] && [ -f "$installed/platforms/qwindows.dll" ] || problems+=("files")
        find "$WINEPREFIX/drive_c/ProgramData" -name 'Талвенор.lnk' | grep -q . || problems+=("Start menu entry")
        wine reg query 'HKLM\Software\Classes\Talvenor.Assessment\shell\open\command' 2>/dev/null |
            grep -qF '"C:\Program Files\Talvenor\talvenor.exe" "%1"' || problems+=(".tlv association")
        wine reg query 'HKLM\Software\Classes\.tlv' 2>/dev/null | grep -q 'Talvenor.Assessment' ||
            problems+=(".tlv type")
        echo kept >"$installed/своя оценка.tlv"
        wine "C:\\Program Files\\Talvenor\\uninstall.exe" /S
        wineserver -w
        sleep 1
        wineserver -w
        [ "$(ls "$installed")" = "своя оценка.tlv" ] || problems+=("what the uninstaller left: $(ls "$installed" | tr '\n' ' ')")
        wine reg query 'HKLM\Software\Classes\Talvenor.Assessment' >/dev/null 2>&1 && problems+=("association left")
        find "$WINEPREFIX/drive_c/ProgramData" -name 'Талвенор.lnk' | grep -q . && problems+=("Start menu entry left")
        wineserver -k 2>/dev/null
        echo "${problems[*]}" >"$work/installer.problems"
        [ ${#problems[@]} -eq 0 ]
    )
    report "the installer installs, associates .tlv, and its uninstaller removes only its own files" $? \
        "$(cat "$work/installer.problems")"
fi

# The window under Xvfb: the file choice screen must appear. Screenshots in a Wine desktop,
# which draws the title bar with the program's icon as Windows does: the file choice screen,
# and the profile screen of an answered assessment given on the command line.
screen=99
while [ -e "/tmp/.X$screen-lock" ]; do screen=$((screen + 1)); done
Xvfb ":$screen" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$screen"
sleep 2
title="$("$linux_program" --version | sed 's/^Talvenor /Talvenor v/')"

window_appears() { # <title>: 0 once a window of that name is on the screen, within a minute
    local _
    for _ in $(seq 1 60); do
        xwininfo -root -tree 2>/dev/null | grep -q "\"$1\"" && return 0
        sleep 1
    done
    return 1
}
screenshot() { # <file>
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1" 2>/dev/null
}

(cd "$work/files" && exec wine64 "$portable/talvenor.exe" >/dev/null 2>&1) &
disown
window_appears "$title"
report "the window \"$title\" shows under Wine" $?
wineserver -k 2>/dev/null
wineserver -w

for shot in file-choice profile; do
    arguments=()
    [ "$shot" = profile ] && arguments=("${sound[0]}")
    (cd "$work/files" && exec wine64 explorer /desktop=Talvenor,1000x700 "$portable/talvenor.exe" \
        "${arguments[@]}" >/dev/null 2>&1) &
    disown
    window_appears "Talvenor - Wine desktop" && sleep 8
    screenshot "$windows/window-under-wine-$shot.png"
    wineserver -k 2>/dev/null
    wineserver -w
done
echo "screenshots: $windows/window-under-wine-*.png"
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null

echo "$passed passed, $failures failed, $not_run skipped"
[ "$failures" -eq 0 ]
