#!/usr/bin/env bash
# Installs what the build needs when it is missing (Debian 12), configures, builds and runs every
# test, under AddressSanitizer and UndefinedBehaviorSanitizer: one build that both tests the
# programs and checks them for memory faults and undefined behaviour. Extra arguments go to
# CMake's configure step. The build folder is ./build unless KL720_BUILD_DIR names another; time
# the programs in a release build instead (README, "Speed figures").
#
# The cases on the fake clock wait for nothing real: they run side by side on every processor. The
# end-to-end cases run the simulated instrument on the real clock, and the programs give it the
# protocol's own limits (a frame's answer within 41 ms); they run one at a time, so that none holds
# another's thread back. A machine that holds the simulator's thread back for longer still fails
# such a test for a reason that is not the programs'. So the tests that failed run once more, on
# their own: a fault of the programs fails again, and the log keeps both runs and names every test
# that passed only the second time, which is a fault to find all the same. A sanitizer's report,
# a test program's or a child program's, fails the tests at once and nothing runs again. Each
# part's wall time is printed at the end.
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
reports="$build/Testing/SanitizerReports"
sanitizer_reports_into "$reports"

temporary="$build/Testing/Temporary"
failures="$temporary/FailedInTheParts.log"
mkdir -p "$temporary"
: >"$failures"
part_times=()
# One part of the tests: its ctest arguments; keeps the failed tests' list and the wall time.
run_part() {
    local name=$1
    shift
    local started=$SECONDS
    echo
    echo "=== $name"
    rm -f "$temporary/LastTestsFailed.log"
    ctest --test-dir "$build" --output-on-failure "$@" || true
    # A sanitizer's report ends the tests at once: what it reports is no matter of timing, and a
    # second run would only hide it.
    if ! fail_on_sanitizer_reports "$reports"; then
        echo "=== A sanitizer reported a fault (above): the tests stop here, none runs again." >&2
        exit 1
    fi
    if [ -f "$temporary/LastTestsFailed.log" ]; then
        cat "$temporary/LastTestsFailed.log" >>"$failures"
    fi
    part_times+=("$(printf '%-44s %5d s' "$name" $((SECONDS - started)))")
}
print_times() {
    echo
    echo "=== Wall time of each part"
    printf '    %s\n' "${part_times[@]}"
}

run_part "fake clock, $(nproc) at a time" -L '^fake_clock$' -j"$(nproc)" --no-tests=error
run_part "real time, one at a time" -L '^real_time$' --no-tests=error
# Whatever carries neither label (none should) still runs, alone.
run_part "neither label" -LE '^(fake_clock|real_time)$' --no-tests=ignore

if [ ! -s "$failures" ]; then
    print_times
    exit 0
fi
first_failures=$(cut -d: -f2- "$failures")
cp "$failures" "$temporary/LastTestsFailed.log"
echo
echo "=== The tests above failed; each runs once more, alone:"
echo "$first_failures" | sed 's/^/    /'
started=$SECONDS
rerun_status=0
ctest --test-dir "$build" --output-on-failure --rerun-failed || rerun_status=$?
fail_on_sanitizer_reports "$reports"
if [ "$rerun_status" -ne 0 ]; then
    part_times+=("$(printf '%-44s %5d s' "second run of the failed" $((SECONDS - started)))")
    print_times
    echo "=== Failed on both runs (above)." >&2
    exit 1
fi
part_times+=("$(printf '%-44s %5d s' "second run of the failed" $((SECONDS - started)))")
print_times
echo
echo "=== Passed only on the second run (their first failure is in the log above):"
echo "$first_failures" | sed 's/^/    /'
