#!/usr/bin/env bash
# The Windows packages of the KL720 service tools. Builds the Windows programs
# (scripts/build-windows.sh), then writes into the dist folder:
#   - kl720-service-tools-<version>-x64.msi, a Windows Installer package built by wixl (msitools)
#     from packaging/windows/kl720-service-tools.wxs: per user, no administrator rights;
#   - kl720-service-tools-<version>-x64.zip, the three programs for use without installing.
# The version is the Debian package's (KL720_PACKAGE_VERSION in cmake/packaging.cmake) unless
# KL720_WINDOWS_PACKAGE_VERSION gives another (major.minor.build, as Windows Installer wants it).
# The build folder is ./build-windows unless KL720_WINDOWS_BUILD_DIR names another; the dist folder
# is its dist/ unless KL720_WINDOWS_DIST_DIR names another. Extra arguments go to
# scripts/build-windows.sh; --no-build, first, packages the programs already in the build folder.
# Installs msitools, wixl and zip when they are missing (Debian 12).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KL720_WINDOWS_BUILD_DIR:-$root/build-windows}
dist=${KL720_WINDOWS_DIST_DIR:-$build/dist}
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
    KL720_WINDOWS_BUILD_DIR=$build "$root/scripts/build-windows.sh" "$@"
fi

programs=("$build/form_win32/flashloader.exe" "$build/form_win32/backuptool.exe"
    "$build/console/kl720.exe")
for program in "${programs[@]}"; do
    if [ ! -f "$program" ]; then
        echo "package-windows.sh: $program was not built" >&2
        exit 1
    fi
done

# The package's files are gathered in one folder, from which wixl takes them by relative paths
# (it looks a file up in its current folder and cannot take an absolute path).
staging=$build/msi-staging
rm -rf "$staging"
mkdir -p "$staging" "$dist"
cp "${programs[@]}" "$source_dir/guide.html" "$staging/"

name=kl720-service-tools-$version-x64
msi=$dist/$name.msi
zip=$dist/$name.zip
rm -f "$msi" "$zip" "$staging/$name.msi"

(cd "$staging" && wixl --arch x64 \
    -D Version="$version" \
    -D ProgramsDir=. \
    -D GuideFile=guide.html \
    -o "$name.msi" "$source_dir/kl720-service-tools.wxs")

# wixl has no Environment element: the PATH entry is Windows Installer's Environment table
# (packaging/windows/Environment.idt), imported here, with the two standard actions that apply it
# at their usual places in the install sequence. The folder goes before the user's own entries
# ("[INSTALLDIR];[~]"): removed from there, it takes its separator with it, where an entry
# appended at the end leaves a ';' behind under Wine's installer.
insert_action="INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES"
msibuild "$staging/$name.msi" \
    -i "$source_dir/Environment.idt" \
    -q "$insert_action ('RemoveEnvironmentStrings', 3300)" \
    -q "$insert_action ('WriteEnvironmentStrings', 5200)"
mv "$staging/$name.msi" "$msi"

# The programs alone, without folder names or Unix file attributes.
(cd "$staging" && zip -q -X -j "$zip" flashloader.exe backuptool.exe kl720.exe)

echo "$msi ($(stat -c %s "$msi") bytes)"
echo "$zip ($(stat -c %s "$zip") bytes)"
