#!/usr/bin/env bash
# Fails when a C++ source of the repository differs from what clang-format makes of it, and
# names the files. Installs clang-format when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
kl720_packages=(clang-format)
install_missing_packages

mapfile -t sources < <(git ls-files -- '*.h' '*.cpp')
unformatted=()
for source in "${sources[@]}"; do
    if ! clang-format --dry-run -Werror "$source" >/dev/null 2>&1; then
        unformatted+=("$source")
    fi
done
if [ ${#unformatted[@]} -ne 0 ]; then
    printf 'not formatted: %s\n' "${unformatted[@]}" >&2
    echo "run: clang-format -i <file>" >&2
    exit 1
fi
echo "format: ${#sources[@]} sources as clang-format writes them"
