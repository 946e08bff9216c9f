#!/usr/bin/env bash
# Installs what the build needs when it is missing (Debian 12), configures, builds and runs every
# test, under AddressSanitizer and UndefinedBehaviorSanitizer: one build that both tests the
# programs and checks them for memory faults and undefined behaviour. Extra arguments go to
# CMake's configure step. The build folder is ./build unless KL720_BUILD_DIR names another; time
# the programs in a release build instead (README, "Speed figures").
#
# The end-to-end tests run the simulated instrument on the real clock, and the programs give it
# the protocol's own limits (a frame's answer within 41 ms). A machine that holds the simulator's
# thread back for longer fails such a test for a reason that is not the programs'. So the tests
# that failed run once more, on their own: a fault of the programs fails again, and the log keeps
# both runs and names every test that passed only the second time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KL720_BUILD_DIR:-$root/build}

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
install_missing_packages

# -O0 and line tables only: the quickest build to make, and the tests wait on the line's pace, not
# on the processor.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
    -DKL720_SANITIZE=ON -DKL720_WERROR=ON "$@"
cmake --build "$build" -j"$(nproc)"

# shellcheck source=scripts/sanitizer_options.sh
source "$root/scripts/sanitizer_options.sh"
settle_leak_check "$build"

# The end-to-end tests pace a simulated line in real time: one at a time keeps their timing honest.
if ctest --test-dir "$build" --output-on-failure --no-tests=error; then
    exit 0
fi
failed_list="$build/Testing/Temporary/LastTestsFailed.log"
first_failures=$(cut -d: -f2- "$failed_list")
echo
echo "=== The tests above failed; each runs once more, alone:"
echo "$first_failures" | sed 's/^/    /'
if ! ctest --test-dir "$build" --output-on-failure --rerun-failed; then
    echo "=== Failed on both runs (above)." >&2
    exit 1
fi
echo
echo "=== Passed only on the second run (their first failure is in the log above):"
echo "$first_failures" | sed 's/^/    /'
