#!/usr/bin/env bash
# Cross-builds everything but the Qt windows for 64-bit Windows with mingw-w64, each program
# linked statically so that it runs on a bare Windows: kl720.exe (console/kl720.exe) and the
# Windows test programs (tests/wine/*.exe). Installs the cross compiler and GoogleTest's sources
# when they are missing (Debian 12). The build folder is ./build-windows unless
# KL720_WINDOWS_BUILD_DIR names another; extra arguments go to CMake's configure step.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KL720_WINDOWS_BUILD_DIR:-$root/build-windows}

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
kl720_packages=(cmake make g++-mingw-w64-x86-64-posix googletest libcli11-dev python3)
install_missing_packages

cmake -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DKL720_WITH_WINDOWS=OFF \
    -DKL720_WERROR=ON \
    "$@"
cmake --build "$build" -j"$(nproc)"

if [ -f "$build/console/kl720.exe" ]; then
    echo "kl720.exe: $build/console/kl720.exe ($(stat -c %s "$build/console/kl720.exe") bytes)"
fi
for program in flashloader backuptool; do
    exe=$build/form_win32/$program.exe
    if [ -f "$exe" ]; then
        echo "$program.exe: $exe ($(stat -c %s "$exe") bytes)"
    fi
done
