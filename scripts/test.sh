#!/usr/bin/env bash
# Installs what the build needs when it is missing (Debian 12), configures, builds and runs every
# test. Extra arguments go to CMake's configure step. The build folder is ./build unless
# KL720_BUILD_DIR names another.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KL720_BUILD_DIR:-$root/build}

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
install_missing_packages

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKL720_WERROR=ON "$@"
cmake --build "$build" -j"$(nproc)"
# The end-to-end tests pace a simulated line in real time: one at a time keeps their timing honest.
ctest --test-dir "$build" --output-on-failure --no-tests=error
