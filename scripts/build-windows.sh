#!/usr/bin/env bash
# Cross-builds everything but the Qt windows for Windows with mingw-w64, for both architectures,
# each program linked statically so that it runs on a bare Windows: flashloader.exe and
# backuptool.exe (form_win32/), kl720.exe (console/) and the Windows test programs (tests/wine/,
# tests/form_win32/).
#   - x64, from Windows 7 on (cmake/mingw-w64-x86_64.cmake), into ./build-windows unless
#     KL720_WINDOWS_BUILD_DIR names another folder;
#   - i686, from Windows XP SP3 on (cmake/mingw-w64-i686.cmake), into ./build-windows-i686 unless
#     KL720_WINDOWS_I686_BUILD_DIR names another.
# KL720_WINDOWS_ARCHITECTURES limits the build to those it names ("x64", "i686"; both unless
# given). Installs the cross compilers and GoogleTest's sources when they are missing (Debian 12).
# Extra arguments go to CMake's configure step. Prints every program's path and size.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
architectures=${KL720_WINDOWS_ARCHITECTURES:-x64 i686}

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
kl720_packages=(cmake make googletest libcli11-dev python3)
for architecture in $architectures; do
    case $architecture in
        x64) kl720_packages+=(g++-mingw-w64-x86-64-posix) ;;
        i686) kl720_packages+=(g++-mingw-w64-i686-posix) ;;
        *)
            echo "build-windows.sh: no such architecture: '$architecture' (x64, i686)" >&2
            exit 1
            ;;
    esac
done
install_missing_packages

# Builds one architecture into its folder with its toolchain file, then names its programs.
build_architecture() {
    local architecture=$1 build=$2 toolchain=$3 started=$SECONDS
    echo "=== $architecture: $build"
    cmake -S "$root" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DKL720_WITH_WINDOWS=OFF \
        -DKL720_WERROR=ON \
        "${@:4}"
    cmake --build "$build" -j"$(nproc)"
    echo "=== $architecture built in $((SECONDS - started)) s"

    local exe
    for exe in "$build/form_win32/flashloader.exe" "$build/form_win32/backuptool.exe" \
        "$build/console/kl720.exe"; do
        if [ -f "$exe" ]; then
            echo "$(basename "$exe") ($architecture): $exe ($(stat -c %s "$exe") bytes)"
        fi
    done
}

for architecture in $architectures; do
    case $architecture in
        x64)
            build_architecture x64 "${KL720_WINDOWS_BUILD_DIR:-$root/build-windows}" \
                mingw-w64-x86_64.cmake "$@"
            ;;
        i686)
            build_architecture i686 "${KL720_WINDOWS_I686_BUILD_DIR:-$root/build-windows-i686}" \
                mingw-w64-i686.cmake "$@"
            ;;
    esac
done
