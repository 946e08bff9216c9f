#!/usr/bin/env bash
# Checks that every folder includes only the layers below it (and its own headers), and prints
# the include graph between folders. A room of a folder ("simulator/wire") is a layer of its own.
# Exits 1 on any upward or sideways include.
#   scripts/check_layers.sh          the check, quiet when it passes
#   scripts/check_layers.sh --graph  the graph, a line and count per pair of layers, then the check
set -euo pipefail
cd "$(dirname "$0")/.."

# Each layer's folder and the folders it may include, from cmake/layers.txt, which CMake reads
# too.
declare -A allowed=()
while IFS= read -r line; do
    [[ $line =~ ^([a-z0-9_/]+):(.*)$ ]] || continue
    allowed[${BASH_REMATCH[1]}]="${BASH_REMATCH[1]}${BASH_REMATCH[2]}"
done <cmake/layers.txt

# The layer a path belongs to: the longest layer folder it lies in.
layer_of() {
    local path=$1 best="" layer
    for layer in "${!allowed[@]}"; do
        if [[ $path == "$layer"/* && ${#layer} -gt ${#best} ]]; then
            best=$layer
        fi
    done
    printf '%s' "$best"
}

declare -A edges=()
violations=0
while IFS= read -r source; do
    from=$(layer_of "$source")
    [ -n "$from" ] || continue
    while IFS= read -r included; do
        to=$(layer_of "$included")
        [ -n "$to" ] || continue
        edges["$from -> $to"]=$((${edges["$from -> $to"]:-0} + 1))
        if [[ " ${allowed[$from]} " != *" $to "* ]]; then
            echo "layer violation: $source includes \"$included\" ($from may not include $to)" >&2
            violations=$((violations + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$source")
done < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')

if [ "${1:-}" = "--graph" ]; then
    width=40
    for edge in "${!edges[@]}"; do
        if [ ${#edge} -gt "$width" ]; then
            width=${#edge}
        fi
    done
    for edge in "${!edges[@]}"; do
        printf '%-*s %4d\n' "$width" "$edge" "${edges[$edge]}"
    done | sort
fi
if [ "$violations" -ne 0 ]; then
    echo "$violations include(s) against the layers" >&2
    exit 1
fi
echo "layers: every include goes to the folder itself or a layer below"
