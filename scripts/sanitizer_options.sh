# Sourced by scripts/test.sh and CI. LeakSanitizer stops the process at its exit to look for
# leaks, which some containers forbid (no ptrace). There it would fail every sanitized program for
# a reason of the machine's, so the programs then run with AddressSanitizer's other checks, and
# the log says so.
#   settle_leak_check BUILD_DIR   (a sanitized build holding tests/system/system_tests)
settle_leak_check() {
    local probe probe_output
    probe=$(find "$1/tests" -type f -name system_tests -perm -u+x | head -n 1)
    if [ -n "$probe" ] && ! probe_output=$("$probe" --gtest_list_tests 2>&1 >/dev/null) &&
        grep -q "LeakSanitizer" <<<"$probe_output"; then
        echo "=== LeakSanitizer cannot run here; sanitized programs run without its leak check:"
        echo "$probe_output" | head -n 5
        export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    fi
}

# Every sanitizer report of every process started from here on, a test program's or a child
# program's, goes to a file of its own in DIR (report.<pid>) as well as nowhere else: a report that
# a test catches on a child's standard error, or that a child's exit status hides, is still seen.
#   sanitizer_reports_into DIR
sanitizer_reports_into() {
    mkdir -p "$1"
    rm -f "$1"/report.*
    local option="log_path=$1/report"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}$option"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}$option:print_stacktrace=1"
    export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS }$option"
}

# Prints every report in DIR and fails when there is one; a report is a fault to find, never a
# reason to run the tests again.
#   fail_on_sanitizer_reports DIR
fail_on_sanitizer_reports() {
    local reports=("$1"/report.*)
    [ -e "${reports[0]}" ] || return 0
    echo "=== Sanitizer reports (${#reports[@]}), from the tests or the programs they started:" >&2
    local report
    for report in "${reports[@]}"; do
        echo "--- $report" >&2
        cat "$report" >&2
    done
    return 1
}
