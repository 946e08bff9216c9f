#!/usr/bin/env bash
# The Windows packages of the KL720 service tools, for each architecture. Builds the Windows
# programs (scripts/build-windows.sh), then writes into the dist folder, for x64 and for i686:
#   - kl720-service-tools-<version>-<architecture>.msi, a Windows Installer package built by wixl
#     (msitools) from packaging/windows/kl720-service-tools.wxs: per user, no administrator
#     rights. The x64 one is for 64-bit Windows from Windows 7 on (Windows Installer 5.0); the
#     i686 one for 32-bit and 64-bit Windows from Windows XP SP3 on (Windows Installer 3.1: its
#     schema is 301);
#   - kl720-service-tools-<version>-<architecture>.zip, the three programs for use without
#     installing.
# The version is the Debian package's (KL720_PACKAGE_VERSION in cmake/packaging.cmake) unless
# KL720_WINDOWS_PACKAGE_VERSION gives another (major.minor.build, as Windows Installer wants it).
# KL720_WINDOWS_ARCHITECTURES limits the packages to those it names ("x64", "i686"; both unless
# given). The build folders are ./build-windows (x64) and ./build-windows-i686 unless
# KL720_WINDOWS_BUILD_DIR and KL720_WINDOWS_I686_BUILD_DIR name others; the dist folder is the x64
# build folder's dist/ unless KL720_WINDOWS_DIST_DIR names another. Extra arguments go to
# scripts/build-windows.sh; --no-build, first, packages the programs already in the build folders.
# Installs msitools, wixl and zip when they are missing (Debian 12).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
export KL720_WINDOWS_ARCHITECTURES=${KL720_WINDOWS_ARCHITECTURES:-x64 i686}
x64_build=${KL720_WINDOWS_BUILD_DIR:-$root/build-windows}
i686_build=${KL720_WINDOWS_I686_BUILD_DIR:-$root/build-windows-i686}
dist=${KL720_WINDOWS_DIST_DIR:-$x64_build/dist}
source_dir=$root/packaging/windows

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
kl720_packages=(msitools wixl zip)
install_missing_packages

version=${KL720_WINDOWS_PACKAGE_VERSION:-}
if [ -z "$version" ]; then
    version=$(sed -n 's/^set(KL720_PACKAGE_VERSION \([^)]*\))$/\1/p' "$root/cmake/packaging.cmake")
fi
# ProductVersion: major and minor below 256, build below 65536.
if ! [[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || [ "${BASH_REMATCH[1]}" -gt 255 ] ||
    [ "${BASH_REMATCH[2]}" -gt 255 ] || [ "${BASH_REMATCH[3]}" -gt 65535 ]; then
    echo "package-windows.sh: not a Windows Installer version: '$version'" >&2
    exit 1
fi

if [ "${1:-}" = --no-build ]; then
    shift
else
    KL720_WINDOWS_BUILD_DIR=$x64_build KL720_WINDOWS_I686_BUILD_DIR=$i686_build \
        "$root/scripts/build-windows.sh" "$@"
fi

# One architecture's .msi and .zip from the programs of its build folder. wixl's --arch: x64 or
# x86; the Windows Installer version that the package asks for.
package_architecture() {
    local architecture=$1 build=$2 wixl_arch=$3 installer_version=$4
    local programs=("$build/form_win32/flashloader.exe" "$build/form_win32/backuptool.exe"
        "$build/console/kl720.exe")
    local program
    for program in "${programs[@]}"; do
        if [ ! -f "$program" ]; then
            echo "package-windows.sh: $program was not built" >&2
            exit 1
        fi
    done

    # The package's files are gathered in one folder, from which wixl takes them by relative
    # paths (it looks a file up in its current folder and cannot take an absolute path).
    local staging=$build/msi-staging
    rm -rf "$staging"
    mkdir -p "$staging" "$dist"
    cp "${programs[@]}" "$source_dir/guide.html" "$staging/"

    local name=kl720-service-tools-$version-$architecture
    local msi=$dist/$name.msi zip=$dist/$name.zip
    rm -f "$msi" "$zip" "$staging/$name.msi"

    (cd "$staging" && wixl --arch "$wixl_arch" \
        -D Version="$version" \
        -D ProgramsDir=. \
        -D GuideFile=guide.html \
        -D InstallerVersion="$installer_version" \
        -o "$name.msi" "$source_dir/kl720-service-tools.wxs")

    # wixl has no Environment element: the PATH entry is Windows Installer's Environment table
    # (packaging/windows/Environment.idt), imported here, with the two standard actions that
    # apply it at their usual places in the install sequence. The folder goes before the user's
    # own entries ("[INSTALLDIR];[~]"): removed from there, it takes its separator with it, where
    # an entry appended at the end leaves a ';' behind under Wine's installer.
    local insert_action="INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES"
    msibuild "$staging/$name.msi" \
        -i "$source_dir/Environment.idt" \
        -q "$insert_action ('RemoveEnvironmentStrings', 3300)" \
        -q "$insert_action ('WriteEnvironmentStrings', 5200)"
    mv "$staging/$name.msi" "$msi"

    # The programs alone, without folder names or Unix file attributes.
    (cd "$staging" && zip -q -X -j "$zip" flashloader.exe backuptool.exe kl720.exe)

    echo "$msi ($(stat -c %s "$msi") bytes)"
    echo "$zip ($(stat -c %s "$zip") bytes)"
}

for architecture in $KL720_WINDOWS_ARCHITECTURES; do
    case $architecture in
        x64) package_architecture x64 "$x64_build" x64 500 ;;
        i686) package_architecture i686 "$i686_build" x86 301 ;;
        *)
            echo "package-windows.sh: no such architecture: '$architecture' (x64, i686)" >&2
            exit 1
            ;;
    esac
done
