#!/usr/bin/env bash
# Builds the Debian package of the KL720 service tools: installs what it needs when it is missing
# (Debian 12), builds the programs and their manual pages, checks the menu entries with
# desktop-file-validate, runs cpack and then lintian on the package, and prints the package's
# path as its last line. It fails when lintian reports an error.
#
#   scripts/package.sh [extra CMake configure arguments]
#
# The build folder is ./build-package (Release, warnings as errors, Debian's hardening flags)
# unless KL720_BUILD_DIR names an existing build folder to reuse as it is configured.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
# Besides the build's own packages: dpkg-shlibdeps (dpkg-dev, which calls file), lintian,
# desktop-file-validate and help2man for the simulator's manual page.
kl720_packages+=(dpkg-dev file lintian desktop-file-utils help2man)
install_missing_packages

configure=(-DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
    -DKL720_REQUIRE_MANUAL_PAGES=ON)
if [ -n "${KL720_BUILD_DIR:-}" ]; then
    build=$KL720_BUILD_DIR
else
    build=$root/build-package
    # The flags Debian builds its packages with, hardening included.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    configure+=(-DCMAKE_BUILD_TYPE=Release -DKL720_WERROR=ON
        "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
        "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
fi

cmake -S "$root" -B "$build" "${configure[@]}" "$@" >&2
# Only what the package holds: the programs, the manual pages and the changelog.
cmake --build "$build" -j"$(nproc)" --target kl720_package_contents >&2

echo "Checking the menu entries:" >&2
desktop_files=("$build"/packaging/*.desktop)
if [ ! -e "${desktop_files[0]}" ]; then
    echo "No menu entry was configured (the window programs are not built)." >&2
    exit 1
fi
for desktop_file in "${desktop_files[@]}"; do
    desktop-file-validate "$desktop_file"
    echo "  $(basename "$desktop_file"): valid" >&2
done

rm -f "$build"/package/*.deb
(cd "$build" && cpack -G DEB) >&2
packages=("$build"/package/*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
    echo "cpack did not leave one package in $build/package." >&2
    exit 1
fi
package=${packages[0]}

echo "lintian:" >&2
# lintian fails on an error; warnings and notes are printed and let through.
if ! lintian --display-info "$package" >&2; then
    echo "lintian found errors in $package" >&2
    exit 1
fi

echo "$package"
