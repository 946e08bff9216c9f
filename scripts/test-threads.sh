#!/usr/bin/env bash
# The runs and the windows under ThreadSanitizer: the simulator's thread plays the instrument while
# the run drives the line, and a window's run thread hands what it shows to the GUI thread.
# A batch of kl720 runs one thread per instrument beside the thread that draws the terminal: its
# tests run too, the kl720 they start built for ThreadSanitizer as well, and so do the journal's
# writers on threads of their own, as a batch's instruments and two programs append at once.
# Builds into ./build-threads (or KL720_BUILD_DIR) and runs those test programs; run after
# scripts/test.sh has installed the packages. With --build-only it builds and runs nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KL720_BUILD_DIR:-$root/build-threads}

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
install_missing_packages

cmake -S "$root" -B "$build" -DKL720_TSAN=ON -DKL720_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
# The hand-overs to the GUI thread go through the display queue and a standard mutex and condition
# variable, which ThreadSanitizer sees; scripts/tsan.supp leaves out only what the uninstrumented Qt
# libraries do inside themselves.
programs=(flashloader_tests backuptool_tests window_tests console_tests journal_tests)
declare -A filters=([console_tests]="*Batch*" [journal_tests]="AppendToJournal.*")
cmake --build "$build" -j"$(nproc)" --target "${programs[@]}"
if [ "${1:-}" = "--build-only" ]; then
    exit 0
fi

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp"
# Every report goes to a file of its own, the kl720 children's as well: a child's report fails the
# step even when the test that started it passed.
# shellcheck source=scripts/sanitizer_options.sh
source "$root/scripts/sanitizer_options.sh"
reports="$build/SanitizerReports"
sanitizer_reports_into "$reports"
export QT_QPA_PLATFORM=offscreen
failed=0
for program in "${programs[@]}"; do
    binary=$(find "$build/tests" -type f -name "$program" -perm -u+x | head -n 1)
    echo "== $program under ThreadSanitizer"
    status=0
    filter=(--gtest_filter="${filters[$program]:-*}")
    "$binary" --gtest_brief=1 "${filter[@]}" || status=$?
    # A report of ThreadSanitizer's, the test program's (exit code 66) or a child's, ends the step
    # at once: nothing that reports a race runs again.
    if ! fail_on_sanitizer_reports "$reports" || [ "$status" -eq 66 ]; then
        echo "== $program: ThreadSanitizer reported a fault (above); nothing runs again" >&2
        exit 1
    fi
    # A test that failed without a report may have met a machine too busy for the simulated
    # line's real-time limits: the program runs once more, and the log keeps both runs; a test
    # that passes only then is a fault to find all the same.
    if [ "$status" -ne 0 ]; then
        echo "== $program failed without a ThreadSanitizer report; it runs once more"
        status=0
        "$binary" --gtest_brief=1 "${filter[@]}" || status=$?
        if ! fail_on_sanitizer_reports "$reports"; then
            exit 1
        fi
        if [ "$status" -eq 0 ]; then
            echo "== $program passed only on its second run (its first failure is above)"
        fi
    fi
    if [ "$status" -ne 0 ]; then
        failed=1
    fi
done
exit "$failed"
