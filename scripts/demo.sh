#!/usr/bin/env bash
# A first run for a new user: installs what is missing (Debian 12), builds the program and the
# simulated KL720, prepares the working folder ./demo with the simulator's sample files, starts
# the simulator on the port the folder remembers (COM1 at first) and opens the program there.
#
#   scripts/demo.sh [flashloader|backuptool|console]      (default: flashloader)
#
# With a display, the window opens and is yours; close it to end the demo. Without one, the
# program runs under Xvfb, presses "Transfert Flash" (or "KL720 --> PC") itself, prints the
# outcome and saves a picture of its window in ./demo. The console demo runs `kl720 backup`, then
# `kl720 restore` of the image just saved, each printed as the person running it sees it. Either
# way the simulator is stopped at the end and prints its summary of protocol violations.
set -euo pipefail

program=${1:-flashloader}
case "$program" in
    flashloader | backuptool | console) ;;
    *)
        echo "usage: $0 [flashloader|backuptool|console]" >&2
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
if [ "$program" = console ]; then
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
        wait "$simulator_pid" || echo "The simulator saw protocol violations (summary above)."
    fi
    simulator_pid=""
}
trap stop_simulator EXIT

rm -f "$demo/COM$port"
"$simulator_path" --folder "$demo" --port "$port" --auto-power-cycle &
simulator_pid=$!
for _ in $(seq 1 100); do
    [ -e "$demo/COM$port" ] && break
    sleep 0.1
done
if [ ! -e "$demo/COM$port" ]; then
    echo "The simulator did not come up." >&2
    exit 1
fi
echo "Simulated KL720 on COM$port of $demo"

cd "$demo"
if [ "$program" = console ]; then
    # Each command as typed at a prompt, then what it prints.
    console() {
        echo
        echo "\$ kl720 $*"
        "$program_path" "$@"
    }
    console backup --force KL720.sav
    console restore KL720.sav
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
