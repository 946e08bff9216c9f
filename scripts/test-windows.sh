#!/usr/bin/env bash
# The x64 programs for Windows, proven under Wine. Builds them (scripts/build-windows.sh), then
# runs on a Wine prefix of their own:
#   - the serial port through the Windows backend (tests/wine/win32_serial_port_tests.exe),
#     against tests/wine/serial_line_peer on a pseudo-terminal that Wine maps to COM1 and COM12;
#   - the layers' unit tests that need no port (tests/wine/<layer>_tests.exe);
#   - the Win32 windows of both programs built from their form tables, their view, GUI thread and
#     boxes (tests/form_win32/win32_form_tests.exe), on the display given or Wine's null driver;
#   - kl720.exe against the simulator, once the console program is in the tree: one flash run per
#     download type, a backup and a restore, the main failures (tests/wine/kl720_exe_tests, a
#     Linux program that starts kl720.exe under Wine as the console tests start kl720).
# Installs what it needs when it is missing (Debian 12: Wine, the cross compiler). Ends with the
# line "N passed, M failed, K skipped", counting test cases; exits 1 when any failed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
windows_build=${KL720_WINDOWS_BUILD_DIR:-$root/build-windows}
# The Linux ends of the lines (the test peer, the simulator) are native programs. A folder that
# KL720_WINE_PEER_BUILD_DIR names and that is configured already (CI gives the test build) is
# used as it is; otherwise ./build-windows-peer is configured for them.
native_build=${KL720_WINE_PEER_BUILD_DIR:-$root/build-windows-peer}

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
kl720_packages=(cmake g++ make libgtest-dev libgmock-dev wine64)
install_missing_packages

# The Wine suite is the x64 build's: Debian's Wine here runs 64-bit programs alone.
KL720_WINDOWS_ARCHITECTURES=x64 KL720_WINDOWS_BUILD_DIR=$windows_build \
    "$root/scripts/build-windows.sh"

if [ -z "${KL720_WINE_PEER_BUILD_DIR:-}" ] || [ ! -f "$native_build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$native_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKL720_WITH_WINDOWS=OFF -DKL720_WITH_CONSOLE=OFF >/dev/null
fi
kl720_exe=$windows_build/console/kl720.exe
native_targets=(serial_line_peer)
if [ -f "$kl720_exe" ]; then
    native_targets+=(kl720_exe_tests)
fi
win32_programs=$windows_build/form_win32
if [ -f "$win32_programs/flashloader.exe" ] && [ -f "$win32_programs/backuptool.exe" ]; then
    native_targets+=(win32_windows_tests)
fi
cmake --build "$native_build" -j"$(nproc)" --target "${native_targets[@]}"

# Debian's 64-bit Wine alone (package wine64) leaves its programs in /usr/lib/wine.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX=$windows_build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install Mono or Gecko
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the Wine prefix $WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1
    "$wineserver" -w
fi

logs=$windows_build/wine-logs
mkdir -p "$logs"
peer_pid=""
finish() {
    if [ -n "$peer_pid" ]; then
        kill "$peer_pid" 2>/dev/null || true
    fi
    "$wineserver" -k 2>/dev/null || true
}
trap finish EXIT

# Wine reads its port mapping when its server starts.
map_ports() {
    local device=$1 port
    shift
    for port in "$@"; do
        "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$port" /t REG_SZ /d "$device" /f \
            >/dev/null 2>&1
    done
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
    # One server for all the runs that follow, apart from the tests' own output streams.
    "$wineserver" -p >/dev/null 2>&1
}

passed=0
failed=0
skipped=0
# Runs one GoogleTest program (the command after the name) and adds its cases to the counts. A
# program that ends without its summary, or fails without a failed case, counts as one failed case.
run_tests() {
    local name=$1
    shift
    local log=$logs/$name.log status=0
    timeout 900 "$@" --gtest_brief=1 >"$log" 2>&1 || status=$?
    tr -d '\r' <"$log" >"$log.txt"
    local ran p s f
    ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$log.txt")
    p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log.txt")
    s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log.txt")
    p=${p:-0}
    s=${s:-0}
    if [ -z "$ran" ]; then
        f=1
    else
        f=$((ran - p - s))
    fi
    if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then
        f=1
    fi
    echo "$name: $p passed, $f failed, $s skipped"
    if [ "$f" -ne 0 ] || [ "$s" -ne 0 ]; then
        grep -v '^Running main()' "$log.txt" | sed 's/^/    /'
    fi
    passed=$((passed + p))
    failed=$((failed + f))
    skipped=$((skipped + s))
}

# The serial port through the Windows backend.
peer_out=$logs/serial_line_peer.out
"$native_build/tests/wine/serial_line_peer" --exit-after 1800 >"$peer_out" 2>&1 &
peer_pid=$!
for _ in $(seq 50); do
    [ -s "$peer_out" ] && break
    sleep 0.1
done
peer_device=$(head -n1 "$peer_out")
case $peer_device in
    /dev/*) ;;
    *)
        echo "serial_line_peer gave no device: $peer_device" >&2
        exit 1
        ;;
esac
map_ports "$peer_device" COM1 COM12
run_tests serial_port "$wine" "$windows_build/tests/wine/win32_serial_port_tests.exe"
kill "$peer_pid" 2>/dev/null || true
wait "$peer_pid" 2>/dev/null || true
peer_pid=""

# The unit tests that need no port. Left out, each for a Linux reason: the objcopy of the Linux
# tools run through the shell, and the POSIX mode bits a new backup image takes over (on Windows
# a file's access lies in its folder's access list, which the new image inherits).
linux_only="HexFileCheckFailure.AFileMadeByObjcopyPasses"
linux_only+=":ImageFileWriterTest.TheNewImageKeepsTheAccessOfThePreviousOne"
for layer in system link journal line_setup flashloader backuptool; do
    program=$windows_build/tests/wine/${layer}_tests.exe
    if [ -f "$program" ]; then
        run_tests "$layer" "$wine" "$program" --gtest_filter="-$linux_only"
    fi
done

# The Win32 windows of both programs (tests/form_win32/win32_form_tests.exe). On the display given,
# Wine's X11 driver draws them; without one, Wine's null graphics driver keeps windows, painting
# and input in memory, for this program's run alone. The Wine server starts again for it, so that
# Wine's desktop process runs with the same driver as the windows.
win32_forms=$windows_build/tests/form_win32/win32_form_tests.exe
if [ -f "$win32_forms" ]; then
    drivers='HKCU\Software\Wine\Drivers'
    if [ -z "${DISPLAY:-}" ]; then
        "$wine" reg add "$drivers" /v Graphics /t REG_SZ /d null /f >/dev/null 2>&1
    fi
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
    run_tests win32_forms "$wine" "$win32_forms"
    if [ -z "${DISPLAY:-}" ]; then
        "$wine" reg delete "$drivers" /v Graphics /f >/dev/null 2>&1 || true
    fi
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
fi

# kl720.exe against the simulator. Each test's simulator links its line as COM1 in the test's
# working folder; Wine's COM1 is a link that tests/wine/kl720_under_wine.sh points there. COM6
# leads there too: kl720 ports lists it as a port the windows do not offer (COM7 stays absent,
# for the failure of a missing port). A bench's instruments on COM2 to COM4 of the folder are
# reached the same way, each through its own link.
if [ -f "$kl720_exe" ]; then
    line_link=$windows_build/wine-line/COM1
    mkdir -p "$(dirname "$line_link")"
    ln -sfn /nonexistent "$line_link"
    for n in 2 3 4; do
        ln -sfn /nonexistent "$(dirname "$line_link")/COM$n"
        map_ports "$(dirname "$line_link")/COM$n" "COM$n"
    done
    map_ports "$line_link" COM1 COM6
    export KL720_WINE=$wine KL720_EXE=$kl720_exe KL720_WINE_LINE=$line_link
    run_tests kl720_exe "$native_build/tests/wine/kl720_exe_tests"
else
    echo "kl720_exe: no kl720.exe (the console program is not in the tree)"
fi

# flashloader.exe and backuptool.exe with their Win32 windows, driven under Wine with xdotool on
# an Xvfb screen of their own, against the simulator on COM1 (tests/form_win32/win32_windows_tests, a
# Linux program). The Wine server starts again inside that display.
if [ -f "$win32_programs/flashloader.exe" ] && [ -f "$win32_programs/backuptool.exe" ]; then
    kl720_packages=(xvfb xauth xdotool imagemagick)
    install_missing_packages
    line_link=$windows_build/wine-line/COM1
    mkdir -p "$(dirname "$line_link")"
    ln -sfn /nonexistent "$line_link"
    map_ports "$line_link" COM1
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
    export KL720_WINE=$wine KL720_WINE_LINE=$line_link KL720_WINE_LOGS=$logs
    export KL720_FLASHLOADER_EXE=$win32_programs/flashloader.exe
    export KL720_BACKUPTOOL_EXE=$win32_programs/backuptool.exe
    run_tests win32_windows xvfb-run -a -s "-screen 0 1024x768x24" \
        "$native_build/tests/form_win32/win32_windows_tests"
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
fi

# The Windows Installer package under Wine, on a prefix of its own (tests/wine/msi_under_wine.sh):
# install, shortcuts, PATH, a backup from Documents\KL720, removal, upgrade. The programs are
# built already; the native build folder is this script's.
msi_log=$logs/msi_under_wine.log
msi_status=0
KL720_WINDOWS_BUILD_DIR=$windows_build KL720_WINE_PEER_BUILD_DIR=$native_build \
    KL720_MSI_TEST_NO_BUILD=1 "$root/tests/wine/msi_under_wine.sh" >"$msi_log" 2>&1 || msi_status=$?
msi_counts=$(sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$msi_log" | tail -n1)
msi_passed=0
msi_failed=1
if [ -n "$msi_counts" ]; then
    read -r msi_passed msi_failed <<<"$msi_counts"
fi
if [ "$msi_status" -ne 0 ] && [ "$msi_failed" -eq 0 ]; then
    msi_failed=1
fi
echo "msi: $msi_passed passed, $msi_failed failed, 0 skipped"
if [ "$msi_failed" -ne 0 ]; then
    grep -E '^(FAIL|    )' "$msi_log" || tail -n 20 "$msi_log"
fi
passed=$((passed + msi_passed))
failed=$((failed + msi_failed))

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
