#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/*_fuzz.cpp) with clang and libFuzzer in ./build-fuzz and
# runs each for the given seconds (default 60) on a fresh copy of its corpus: the seeds kept in
# tests/fuzz/corpus/<target>/ and those written from the simulator's sample files. The targets run
# one at a time, or KL720_FUZZ_JOBS at a time (each still single-threaded, each for its seconds).
# Prints each target's executions, coverage and findings. Exits 1 when a target crashed, leaked,
# ran out of memory or timed out; the inputs that did it stay in build-fuzz/findings/<target>/.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail

seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [SECONDS]  (a whole number of seconds per target, 1 or more)" >&2
    exit 2
fi
jobs=${KL720_FUZZ_JOBS:-1}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "KL720_FUZZ_JOBS must be a whole number, 1 or more" >&2
    exit 2
fi
started=$(date +%s)
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

# What configuring the project and building the targets needs; only the missing ones are installed.
packages=(clang libclang-rt-14-dev cmake make libgtest-dev libgmock-dev libcli11-dev)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi

CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKL720_FUZZ=ON -DKL720_WITH_WINDOWS=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j2

seeds=$build/fuzz-seeds
rm -rf "$seeds" "$build/fuzz-corpus" "$build/fuzz-logs"
mkdir -p "$build/fuzz-logs"
"$build/tests/fuzz/fuzz_seed_corpus" "$seeds"

# One target on a fresh copy of its corpus; its exit status goes beside its log.
fuzz_one() {
    local target=$1 name=${1%_fuzz}
    local corpus=$build/fuzz-corpus/$name findings=$build/findings/$name
    local log=$build/fuzz-logs/$name.log
    mkdir -p "$corpus" "$findings"
    local kept
    for kept in "$root/tests/fuzz/corpus/$name" "$seeds/$name"; do
        if [ -d "$kept" ]; then
            cp -r "$kept"/. "$corpus"/
        fi
    done

    # Inputs up to the largest seed's length (4 KiB at least), except for the record reader and
    # the file check: their largest seed, the 52 KB application file, would slow every input down,
    # so only its first 4 KiB are taken.
    local length=()
    if [ "$name" = hex_record_reader ] || [ "$name" = hex_file_check ]; then
        length=(-max_len=4096)
    fi
    local status=0
    "$build/tests/fuzz/$target" "$corpus" -max_total_time="$seconds" -workers=1 -timeout=25 \
        -rss_limit_mb=2048 "${length[@]}" -print_final_stats=1 -artifact_prefix="$findings/" \
        >"$log" 2>&1 || status=$?
    echo "$status" >"$build/fuzz-logs/$name.status"
}

names=()
for source in "$root"/tests/fuzz/*_fuzz.cpp; do
    target=$(basename "$source" .cpp)
    names+=("${target%_fuzz}")
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    echo "== ${target%_fuzz}: ${seconds} s"
    fuzz_one "$target" &
done
wait

report=()
outcomes=()
failed=0
for name in "${names[@]}"; do
    log=$build/fuzz-logs/$name.log
    status=$(cat "$build/fuzz-logs/$name.status" 2>/dev/null || echo "?")
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)
    written=$(sed -n 's/.*Test unit written to //p' "$log")
    if [ "$status" = 0 ] && [ -z "$written" ]; then
        found="nothing"
    else
        failed=1
        found="FOUND (status $status): ${written:-see $log}"
    fi
    report+=("$(printf '%-24s %12s executions  %-20s %s' "$name" "${executions:-?}" \
        "${coverage:-cov: ? ft: ?}" "$found")")
    outcomes+=("$(grep -h ' outcomes:' "$log" | tail -n 1 || true)")
done

echo
echo "Fuzzing, ${seconds} s per target (logs in build-fuzz/fuzz-logs/):"
printf '%s\n' "${report[@]}"
printf '%s\n' "${outcomes[@]}"
echo "Wall time: $(($(date +%s) - started)) s"
exit "$failed"
