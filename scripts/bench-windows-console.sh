#!/usr/bin/env bash
# The flash run benchmark of the release build (build-release/benchmarks/flash_run_benchmark, or
# KL720_RELEASE_BUILD_DIR's) with the Windows build's console program beside the Linux one:
# kl720.exe (scripts/build-windows.sh) under Wine, in a prefix of its own whose COM1 is a link
# that each run points at the simulated instrument's pseudo-terminal. The arguments go to the
# benchmark ([runs] [full-flash-runs]). A run's processor time is that of the program's own
# processes; the Wine server and the prefix's other processes serve it too, and their processor
# time over the whole benchmark is printed last.
#
# The benchmark runs twice: kl720.exe's pauses first on the high-resolution waitable timer (Wine
# has it, as Windows 10 from 1803 on), then as on a Windows that refuses that timer (Windows 7 to
# 10 1709, and XP, where its function is missing): on a plain timer with the system's timer period
# at 1 ms (KL720_PAUSE_TIMER=system-period, link/pause_win32.h). kl720.exe's processor share each
# way comes last.
#
# The benchmark starts this script in place of kl720, with kl720's arguments and the port as a
# device path; KL720_WINE_ONE_RUN, set for it, makes it one kl720.exe run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
windows_build=${KL720_WINDOWS_BUILD_DIR:-$root/build-windows}
kl720_exe=$windows_build/console/kl720.exe
line_link=$windows_build/wine-bench-line/COM1
benchmark=${KL720_RELEASE_BUILD_DIR:-$root/build-release}/benchmarks/flash_run_benchmark
# Debian's 64-bit Wine alone (package wine64) leaves its programs in /usr/lib/wine.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX=$windows_build/wine-bench-prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=" # no offer to install Mono or Gecko

if [ -n "${KL720_WINE_ONE_RUN:-}" ]; then
    arguments=()
    while [ $# -gt 0 ]; do
        if [ "$1" = "--port" ]; then
            ln -sfn "$2" "$line_link"
            arguments+=(--port COM1)
            shift 2
        elif [ "${1:0:1}" = / ]; then
            arguments+=("Z:${1//\//\\}") # Wine's drive Z: is the Linux root
            shift
        else
            arguments+=("$1")
            shift
        fi
    done
    exec "$wine" "$kl720_exe" "${arguments[@]}"
fi

for needed in "$kl720_exe" "$benchmark" "$wine"; do
    if [ ! -x "$needed" ] && [ ! -f "$needed" ]; then
        echo "missing: $needed (scripts/build-windows.sh builds kl720.exe, scripts/test.sh the" \
            "benchmark; Wine comes with the package wine64)" >&2
        exit 1
    fi
done

# Prints "pid ticks" for each live process of this prefix: its user and system time in clock
# ticks.
prefix_processes() {
    local pid fields
    for pid in $(pgrep -f 'wineserver|\.exe' || true); do
        if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            read -r -a fields <<<"$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null)" || continue
            echo "$pid $((fields[11] + fields[12]))"
        fi
    done
}

# The processor seconds that the processes alive in both lists took between them.
seconds_between() {
    awk -v hz="$(getconf CLK_TCK)" 'NR == FNR { before[$1] = $2; next }
        $1 in before { total += $2 - before[$1] }
        END { printf "%.2f", total / hz }' "$1" "$2"
}

finish() {
    "$wineserver" -k 2>/dev/null || true
}
trap finish EXIT

mkdir -p "$(dirname "$line_link")"
ln -sfn /nonexistent "$line_link"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the Wine prefix $WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1
    "$wineserver" -w
fi
# Wine reads its port mapping when its server starts; one server then serves every run.
"$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$line_link" /f >/dev/null 2>&1
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
"$wineserver" -p >/dev/null 2>&1
"$wine" cmd /c exit >/dev/null 2>&1 # the prefix's own processes start here, not in a run

ticks=$(mktemp -d)
trap 'finish; rm -rf "$ticks"' EXIT
status=0
# One benchmark with kl720.exe's pauses on the timer that KL720_PAUSE_TIMER gives them (the first
# argument: "" for the system's choice); its output is kept for the summary.
run_benchmark() {
    local timer=$1 output=$2
    shift 2
    prefix_processes >"$ticks/before"
    KL720_PAUSE_TIMER=$timer KL720_WINE_CONSOLE="$root/scripts/bench-windows-console.sh" \
        KL720_WINE_ONE_RUN=1 "$benchmark" "$@" | tee "$output" || status=1
    prefix_processes >"$ticks/after"
    echo "  Wine's server and the prefix's own processes over the whole benchmark: processor" \
        "$(seconds_between "$ticks/before" "$ticks/after") s"
}

echo "=== kl720.exe's pauses on the high-resolution waitable timer"
run_benchmark "" "$ticks/high-resolution" "$@"
echo
echo "=== kl720.exe's pauses without it: a plain timer, the system's timer period at 1 ms"
run_benchmark system-period "$ticks/system-period" "$@"

# The series' summary line: "kl720.exe under Wine: median of ... processor N % of the wall time".
share() {
    sed -n 's/^  kl720\.exe under Wine: median.*processor \([0-9]* %\) of the wall time.*/\1/p' "$1" |
        head -n 1
}
echo
echo "kl720.exe under Wine, processor share of its \"Fabrication\" runs:" \
    "$(share "$ticks/high-resolution") on the high-resolution timer," \
    "$(share "$ticks/system-period") without it (bound 15 %)"
exit "$status"
