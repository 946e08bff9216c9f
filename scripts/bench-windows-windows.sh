#!/usr/bin/env bash
# A "Fabrication" flash of the generated application at 115200 bit/s through each program that can
# make it, timed the same way for all: by the simulated instrument's own trace, from the first byte
# it receives to the last answer it gives, so that a program's start-up and the press of its
# button count for none. Series, each of `runs` runs (3 unless given), turn about:
#   - kl720 (Linux console, release build), the reference;
#   - the Qt window flashloader (Linux, release build) under Xvfb, started with Enter;
#   - kl720.exe under Wine;
#   - flashloader.exe (Win32 window) under Wine on the same Xvfb, started with Enter.
#   - flashloader.exe again, minimized as soon as Enter has started its run, when a window manager
#     (openbox) is there to minimize it.
# Each series prints its median beside the reference's and their ratio (the target for the Windows
# runs: at most 1.05), the program's processor time, and the simulator's verdict: any protocol
# violation, a pause cut short included, is counted. For the windows it also prints what the run
# cost the processor from Enter to its end, the program's and, under Wine, the Wine server's,
# as a share of one core over the run's traced time (the target for flashloader.exe: at most
# 15 %), and the X server's beside it. Needs build-release/ (or KL720_RELEASE_BUILD_DIR) and
# build-windows/ (scripts/build-windows.sh), Wine, Xvfb and xdotool; openbox for the minimized
# series.
set -euo pipefail

runs=${1:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
release=${KL720_RELEASE_BUILD_DIR:-$root/build-release}
windows_build=${KL720_WINDOWS_BUILD_DIR:-$root/build-windows}
simulator=$release/simulator/kl720sim
console=$release/console/kl720
qt_window=$release/form_qt/flashloader
console_exe=$windows_build/console/kl720.exe
window_exe=$windows_build/form_win32/flashloader.exe
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX=$windows_build/wine-bench-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

for needed in "$simulator" "$console" "$qt_window" "$console_exe" "$window_exe" "$wine"; do
    if [ ! -f "$needed" ]; then
        echo "missing: $needed (cmake --build build-release; scripts/build-windows.sh; wine64)" >&2
        exit 1
    fi
done
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || {
        echo "missing: $tool (packages xvfb and xdotool)" >&2
        exit 1
    }
done

work=$(mktemp -d)
display_number=$((100 + RANDOM % 400))
line_link=$work/wine-line
xvfb_pid=""
simulator_pid=""
finish() {
    [ -n "$simulator_pid" ] && kill "$simulator_pid" 2>/dev/null || true
    [ -n "${window_manager_pid:-}" ] && kill "$window_manager_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

Xvfb ":$display_number" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
window_manager_pid=""
if command -v openbox >/dev/null; then
    sleep 0.5
    openbox --sm-disable >/dev/null 2>&1 &
    window_manager_pid=$!
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the Wine prefix $WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1
fi
"$wineserver" -w
ln -sfn /nonexistent "$line_link"
"$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$line_link" /f >/dev/null 2>&1
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w

# A working folder with the sample files, "Fabrication" at 115200 bit/s on COM1, and the simulator
# there with its trace.
prepare_run() {
    local folder=$1
    rm -rf "$folder"
    mkdir -p "$folder"
    "$simulator" --folder "$folder" --samples >/dev/null
    printf 2 >"$folder/type_logiciel.txt"
    printf 115200 >"$folder/Vits_com.txt"
    printf 1 >"$folder/Port_com.txt"
    "$simulator" --folder "$folder" --port 1 --trace "$folder/trace" >"$folder/simulator.log" 2>&1 &
    simulator_pid=$!
    for _ in $(seq 100); do
        [ -e "$folder/COM1" ] && break
        sleep 0.05
    done
    ln -sfn "$(readlink -f "$folder/COM1")" "$line_link"
}

# The run ends with the flash monitor's answer to the last frame: the trace then stays still for
# longer than any pause of a run (the longest, before sector 11's erase, is 500 ms).
wait_for_run_end() {
    local trace=$1 before="" now still=0
    for _ in $(seq 1200); do
        sleep 0.5
        now=$(stat -c %s "$trace" 2>/dev/null || echo 0)
        if [ -n "$before" ] && [ "$now" = "$before" ] && grep -q 'PC -> KL720' "$trace"; then
            still=$((still + 1))
            [ "$still" -ge 3 ] && return 0
        else
            still=0
        fi
        before=$now
    done
    return 1
}

# Seconds from the first byte the instrument received to the last byte it sent.
traced_seconds() {
    awk '$2 == "PC" && first == "" { first = $1 } $2 == "KL720" { last = $1 }
        END { printf "%.3f", last - first }' "$1"
}

# The user and system time of `pid` and its children so far, in seconds.
processor_seconds() {
    local pid=$1 total=0 child fields
    for child in $pid $(pgrep -P "$pid" || true); do
        read -r -a fields <<<"$(sed 's/^.*) //' "/proc/$child/stat" 2>/dev/null)" || continue
        total=$((total + fields[11] + fields[12]))
    done
    awk -v t="$total" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }'
}

# The processor time so far of the Wine server of this script's prefix (one per prefix), or 0.
wine_server_seconds() {
    local pid
    for pid in $(pgrep -x wineserver64 || true) $(pgrep -x wineserver || true); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            processor_seconds "$pid"
            return
        fi
    done
    echo 0
}

# Runs a console program to its end in `folder`, its processor time (user and system, its
# children included) left in folder/processor.
timed() {
    local folder=$1
    shift
    cd "$folder"
    local TIMEFORMAT='%3U %3S'
    { time "$@" >/dev/null 2>&1; } 2>"$folder/processor"
}

# Presses Enter in the window whose whole name matches `caption` once it is up; leaves its X
# window in window_id.
window_id=""
press_enter_in() {
    local caption=$1
    window_id=""
    for _ in $(seq 200); do
        window_id=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -n1 || true)
        [ -n "$window_id" ] && break
        sleep 0.1
    done
    [ -n "$window_id" ] || return 1
    xdotool windowactivate --sync "$window_id" 2>/dev/null || true
    xdotool windowfocus --sync "$window_id" key Return
}

stop_simulator() {
    kill -TERM "$simulator_pid" 2>/dev/null || true
    local status=0
    wait "$simulator_pid" || status=$?
    simulator_pid=""
    return "$status"
}

declare -A seconds_of=()
declare -A processor_of=()
declare -A violations_of=()
declare -A run_cost_of=()
declare -A x_cost_of=()
# As a regular expression for xdotool.
caption='Terminal de programmation KL720 version 2\.0 \(-> Windows XP\)'

# One run of one series; records its traced seconds, processor time and the simulator's verdict.
one_run() {
    local series=$1 folder=$work/$1 pid
    prepare_run "$folder"
    case $series in
        console)
            timed "$folder" "$console" flash --quiet KL760.h86 &
            pid=$!
            ;;
        qt_window)
            (cd "$folder" && exec "$qt_window" >/dev/null 2>&1) &
            pid=$!
            ;;
        console_exe)
            timed "$folder" "$wine" "$console_exe" flash --quiet KL760.h86 &
            pid=$!
            ;;
        window_exe | window_exe_minimized)
            (cd "$folder" && exec "$wine" "$window_exe" >/dev/null 2>&1) &
            pid=$!
            ;;
    esac
    local is_window=0 program_at_enter=0 server_at_enter=0 x_at_enter=0
    case $series in qt_window | window_exe*) is_window=1 ;; esac
    if [ "$is_window" = 1 ]; then
        # What the window costs from Enter on: the program, under Wine the Wine server too, and the
        # X server beside them, once the window has settled after its start.
        local waited=0
        until xdotool search --onlyvisible --name "^${caption}\$" >/dev/null 2>&1; do
            sleep 0.1
            waited=$((waited + 1))
            [ "$waited" -lt 300 ] || break
        done
        sleep 1
        program_at_enter=$(processor_seconds "$pid")
        [ "$series" = qt_window ] || server_at_enter=$(wine_server_seconds)
        x_at_enter=$(processor_seconds "$xvfb_pid")
        press_enter_in "$caption"
        if [ "$series" = window_exe_minimized ]; then
            xdotool windowminimize --sync "$window_id" 2>/dev/null ||
                echo "$series: the window was not minimized" >&2
        fi
    fi
    wait_for_run_end "$folder/trace" || echo "$series: the run did not end" >&2
    if [ "$is_window" = 1 ]; then
        # A window stays open after its run: its time so far, then it is closed.
        local program_now server_now=0 x_now traced
        program_now=$(processor_seconds "$pid")
        [ "$series" = qt_window ] || server_now=$(wine_server_seconds)
        x_now=$(processor_seconds "$xvfb_pid")
        traced=$(traced_seconds "$folder/trace")
        processor_of[$series]+="$program_now "
        run_cost_of[$series]+="$(awk -v p="$program_now" -v p0="$program_at_enter" \
            -v s="$server_now" -v s0="$server_at_enter" -v t="$traced" \
            'BEGIN { printf "%.1f", 100 * ((p - p0) + (s - s0)) / t }') "
        x_cost_of[$series]+="$(awk -v x="$x_now" -v x0="$x_at_enter" -v t="$traced" \
            'BEGIN { printf "%.1f", 100 * (x - x0) / t }') "
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    else
        wait "$pid" 2>/dev/null || true
        processor_of[$series]+="$(awk '{ printf "%.2f", $1 + $2 }' "$folder/processor") "
    fi
    seconds_of[$series]+="$(traced_seconds "$folder/trace") "
    if stop_simulator; then
        violations_of[$series]=$((${violations_of[$series]:-0}))
    else
        violations_of[$series]=$((${violations_of[$series]:-0} + 1))
    fi
}

median() {
    tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | awk '{ v[NR] = $1 }
        END { if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

series=(console qt_window console_exe window_exe)
if [ -n "$window_manager_pid" ]; then
    series+=(window_exe_minimized)
else
    echo "No window manager (package openbox): the minimized series is left out."
fi
for run in $(seq "$runs"); do
    for one in "${series[@]}"; do
        one_run "$one"
    done
    echo "run $run of $runs done"
done

reference=$(median "${seconds_of[console]}")
printf '%-36s %8s %8s %10s %10s\n' "\"Fabrication\" at 115200 bit/s" "median" "ratio" "processor" "violations"
for one in "${series[@]}"; do
    m=$(median "${seconds_of[$one]}")
    p=$(median "${processor_of[$one]}")
    ratio=$(awk -v a="$m" -v b="$reference" 'BEGIN { printf "%.3f", a / b }')
    case $one in
        console) name="kl720 (Linux), the reference" ;;
        qt_window) name="flashloader, Qt window (Linux)" ;;
        console_exe) name="kl720.exe under Wine" ;;
        window_exe) name="flashloader.exe under Wine" ;;
        window_exe_minimized) name="flashloader.exe, minimized" ;;
    esac
    printf '%-36s %7ss %8s %9ss %10s\n' "$name" "$m" "$ratio" "$p" "${violations_of[$one]} of $runs"
done
echo "Target for the Windows runs: a ratio of at most 1.05, and no violation."
echo
printf '%-36s %24s %10s\n' "Share of a core, Enter to the end" "program (+ Wine server)" "X server"
for one in "${series[@]}"; do
    [ -n "${run_cost_of[$one]:-}" ] || continue
    case $one in
        qt_window) name="flashloader, Qt window (Linux)" ;;
        window_exe) name="flashloader.exe under Wine" ;;
        window_exe_minimized) name="flashloader.exe, minimized" ;;
    esac
    printf '%-36s %22.1f %% %8.1f %%\n' "$name" "$(median "${run_cost_of[$one]}")" \
        "$(median "${x_cost_of[$one]}")"
done
echo "Target for flashloader.exe, visible or minimized: at most 15 % of a core for the program"
echo "and the Wine server together."
