#!/usr/bin/env bash
# A first run for a new user: installs what is missing (Debian 12), builds the program and the
# simulated KL720, prepares the working folder ./demo with the simulator's sample files, starts
# the simulator on the port the folder remembers (COM1 at first) and opens the program there.
#
#   scripts/demo.sh [flashloader|backuptool|console|bench]      (default: flashloader)
#
# With a display, the window opens and is yours; close it to end the demo. Without one, the
# program runs under Xvfb, presses "Transfert Flash" (or "KL720 --> PC") itself, prints the
# outcome and saves a picture of its window in ./demo. The console demo runs `kl720 backup`, then
# `kl720 restore` of the image just saved, each printed as the person running it sees it. Either
# way the simulator is stopped at the end and prints its summary of protocol violations.
#
# The bench demo plays a production bench: one simulator with four KL720s on COM1 to COM4, the
# third of which stays silent at sector 11's erase. `kl720 backup` saves the four at once, each
# to its own image, then `kl720 flash` programs them at once: three succeed, the table at the end
# shows which one needs another try and why.
set -euo pipefail

program=${1:-flashloader}
case "$program" in
    flashloader | backuptool | console | bench) ;;
    *)
        echo "usage: $0 [flashloader|backuptool|console|bench]" >&2
        exit 2
        ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KL720_DEMO_BUILD_DIR:-$root/build-demo}
demo=$root/demo

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
install_missing_packages

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKL720_WITH_WINDOWS=ON >/dev/null
# Without a display, the window program's demo build stands in for it: the same window, pressing
# its run button itself.
has_display=false
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    has_display=true
fi
target=$program
if [ "$program" = console ] || [ "$program" = bench ]; then
    target=kl720
elif [ "$has_display" = false ]; then
    target=${program}_demo
fi
cmake --build "$build" -j"$(nproc)" --target "$target" kl720sim
program_path=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
simulator_path=$(find "$build" -type f -name kl720sim -perm -u+x | head -n 1)

mkdir -p "$demo"
"$simulator_path" --folder "$demo" --samples

# The simulator stands at the port the program will open: the one the folder remembers.
port=1
if [ -f "$demo/Port_com.txt" ] && grep -qx '[1-4]' "$demo/Port_com.txt"; then
    port=$(cat "$demo/Port_com.txt")
fi

simulator_pid=""
stop_simulator() {
    if [ -n "$simulator_pid" ] && kill -0 "$simulator_pid" 2>/dev/null; then
        kill -TERM "$simulator_pid"
        # Its summary of violations comes out as it stops; a violation makes its status 1.
        local status=0
        wait "$simulator_pid" || status=$?
        if [ "${simulator_log:-/dev/stdout}" != /dev/stdout ]; then
            sed -n '/^Summary/,$p' "$simulator_log"
        fi
        [ "$status" -eq 0 ] || echo "The simulator saw protocol violations (summary above)."
    fi
    simulator_pid=""
}
trap stop_simulator EXIT

instruments=1
bench_options=()
if [ "$program" = bench ]; then
    port=1
    instruments=4
    bench_options=(--instruments 4 --for 3 --fault EraseAnswer:11:Silent)
fi
last=$((port + instruments - 1))
for n in $(seq "$port" "$last"); do
    rm -f "$demo/COM$n"
done
# A bench's simulator writes to a log, which would otherwise break into the lines kl720 keeps in
# place; its summary is shown from there when it stops.
simulator_log=/dev/stdout
if [ "$instruments" -gt 1 ]; then
    simulator_log=$demo/simulator.log
fi
"$simulator_path" --folder "$demo" --port "$port" --auto-power-cycle "${bench_options[@]}" \
    >"$simulator_log" &
simulator_pid=$!
for _ in $(seq 1 100); do
    [ -e "$demo/COM$last" ] && break
    sleep 0.1
done
if [ ! -e "$demo/COM$last" ]; then
    echo "The simulator did not come up." >&2
    exit 1
fi
if [ "$instruments" -gt 1 ]; then
    echo "Simulated KL720s on COM$port to COM$last of $demo"
else
    echo "Simulated KL720 on COM$port of $demo"
fi

cd "$demo"
# Each command as typed at a prompt, then what it prints.
console() {
    echo
    echo "\$ kl720 $*"
    "$program_path" "$@" || echo "(exit status $?)"
}
if [ "$program" = console ]; then
    console backup --force KL720.sav
    console restore KL720.sav
elif [ "$program" = bench ]; then
    bench_ports=(--port COM1 --port COM2 --port COM3 --port COM4)
    console backup --speed 115200 --force "${bench_ports[@]}" "KL720_{port}.sav"
    console flash --speed 115200 --type fabrication "${bench_ports[@]}" KL760.h86
elif [ "$has_display" = true ]; then
    echo "Opening $program in $demo; close its window to end the demo."
    "$program_path" || true
else
    picture="$demo/$program.png"
    echo "No display: $program runs under Xvfb and presses its run button itself."
    xvfb-run -a -s "-screen 0 1024x768x24" "$program_path" "$picture"
    echo "Picture of the window: $picture"
fi

stop_simulator
