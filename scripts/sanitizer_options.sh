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
