#!/usr/bin/env bash
# The Windows Installer package (scripts/package-windows.sh) under Wine, on a Wine prefix of its
# own (build-windows/wine-prefix-msi, made anew on each run):
#   - msiexec /i /qn installs, for the current user, the three programs and the guide into
#     %LOCALAPPDATA%\Programs\KL720 Service Tools, the two Start menu shortcuts (their target and
#     working folder read from the .lnk files), Documents\KL720, the programs' folder on the user's
#     PATH;
#   - the installed kl720.exe --help runs; kl720 found through that PATH makes a backup from
#     Documents\KL720 against the simulator (kl720sim, a native program) on Wine's COM1;
#   - msiexec /x /qn removes the programs, the shortcuts and the PATH entry, which gives back the
#     user's own PATH exactly, and keeps the user's files in Documents\KL720;
#   - a package of a lower version, installed first, is replaced by the current one: one product
#     registered afterwards, the current version;
#   - ALLUSERS=1 on the command line registers the product for the machine.
# Builds the programs, both packages and the simulator first. Installs what it needs when it is missing
# (Debian 12: Wine, Python for the .lnk reader). Ends with the line "N passed, M failed"; exits 1
# when any check failed.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
windows_build=${KL720_WINDOWS_BUILD_DIR:-$root/build-windows}
# The simulator is a native program: from KL720_WINE_PEER_BUILD_DIR when it names a configured
# build folder, otherwise from ./build-windows-peer, configured here when needed.
native_build=${KL720_WINE_PEER_BUILD_DIR:-$root/build-windows-peer}

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
kl720_packages=(cmake g++ make wine64 python3)
install_missing_packages

work=$windows_build/msi-test
rm -rf "$work"
mkdir -p "$work"
logs=$work/logs
mkdir -p "$logs"

# The packages: the current version into the usual dist folder, and one of a lower version.
version=$(sed -n 's/^set(KL720_PACKAGE_VERSION \([^)]*\))$/\1/p' "$root/cmake/packaging.cmake")
lower_version() {
    local major minor build
    IFS=. read -r major minor build <<<"$1"
    if [ "$build" -gt 0 ]; then
        echo "$major.$minor.$((build - 1))"
    elif [ "$minor" -gt 0 ]; then
        echo "$major.$((minor - 1)).0"
    elif [ "$major" -gt 0 ]; then
        echo "$((major - 1)).0.0"
    fi
}
older=$(lower_version "$version")
if [ -z "$older" ]; then
    echo "msi_under_wine.sh: no version below $version to upgrade from" >&2
    exit 1
fi
# KL720_MSI_TEST_NO_BUILD=1 packages the programs already built in the build folder.
build_option=()
if [ "${KL720_MSI_TEST_NO_BUILD:-}" = 1 ]; then
    build_option=(--no-build)
fi
KL720_WINDOWS_ARCHITECTURES=x64 KL720_WINDOWS_BUILD_DIR=$windows_build \
    "$root/scripts/package-windows.sh" "${build_option[@]}"
KL720_WINDOWS_ARCHITECTURES=x64 KL720_WINDOWS_BUILD_DIR=$windows_build \
    KL720_WINDOWS_DIST_DIR=$work/older \
    KL720_WINDOWS_PACKAGE_VERSION=$older "$root/scripts/package-windows.sh" --no-build
msi=$windows_build/dist/kl720-service-tools-$version-x64.msi
older_msi=$work/older/kl720-service-tools-$older-x64.msi

if [ -z "${KL720_WINE_PEER_BUILD_DIR:-}" ] || [ ! -f "$native_build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$native_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKL720_WITH_WINDOWS=OFF -DKL720_WITH_CONSOLE=OFF >/dev/null
fi
cmake --build "$native_build" -j2 --target kl720sim
simulator=$native_build/simulator/kl720sim

# Debian's 64-bit Wine alone (package wine64) leaves its programs in /usr/lib/wine.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX=$windows_build/wine-prefix-msi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install Mono or Gecko

simulator_pid=""
finish() {
    if [ -n "$simulator_pid" ]; then
        kill "$simulator_pid" 2>/dev/null || true
    fi
    "$wineserver" -k 2>/dev/null || true
}
trap finish EXIT

# A new prefix each run, so that no earlier install is found. Wine links the profile's Documents,
# Desktop... to the Linux home folder: here they become folders of the prefix, so that the
# installer's Documents\KL720 stays inside it.
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
echo "Preparing the Wine prefix $WINEPREFIX"
"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
for entry in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$entry" ]; then
        rm "$entry"
        mkdir "$entry"
    fi
done

# A Windows value or path as seen from Linux (CR LF and all).
windows_echo() {
    "$wine" cmd /c echo "$1" 2>/dev/null | tr -d '\r'
}
windows_path() {
    "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'
}
linux_path() {
    "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'
}
local_app_data=$(windows_echo '%LOCALAPPDATA%')
documents_windows="$(windows_echo '%USERPROFILE%')\\Documents"
work_folder_windows="$documents_windows\\KL720"
install_dir_windows="$local_app_data\\Programs\\KL720 Service Tools"
start_menu_windows="$(windows_echo '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs"
install_dir=$(linux_path "$install_dir_windows")
work_folder=$(linux_path "$work_folder_windows")
start_menu=$(linux_path "$start_menu_windows")
case $install_dir in
    "$WINEPREFIX"/drive_c/* | "$WINEPREFIX"/dosdevices/c:/*) ;;
    *)
        echo "msi_under_wine.sh: the install folder is not in the prefix: '$install_dir'" >&2
        exit 1
        ;;
esac

passed=0
failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok - $what"
        passed=$((passed + 1))
    else
        echo "FAIL - $what"
        failed=$((failed + 1))
    fi
}
equal() {
    if [ "$1" = "$2" ]; then
        return 0
    fi
    echo "    expected: '$2'" >&2
    echo "    got:      '$1'" >&2
    return 1
}

msiexec() {
    local log=$1
    shift
    local status=0
    "$wine" msiexec "$@" /qn >"$logs/$log.out" 2>&1 || status=$?
    "$wineserver" -w
    return "$status"
}

# The products registered under the Uninstall keys, machine's and user's, named as ours: one line
# "<key> <DisplayVersion>" each.
registered_products() {
    local hive
    for hive in HKLM HKCU; do
        "$wine" reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s \
            2>/dev/null | tr -d '\r' | awk '
            /^HKEY_/ { key = $0; name = ""; version = ""; next }
            $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
            $1 == "DisplayVersion" { sub(/^ *DisplayVersion +REG_SZ +/, ""); version = $0 }
            /^$/ { if (name == "KL720 Service Tools") print key, version; name = "" }
            END { if (name == "KL720 Service Tools") print key, version }'
    done
}
# The Installer's per-user product registrations (HKCU\Software\Microsoft\Installer\Products)
# whose ProductName is ours.
user_registrations() {
    "$wine" reg query 'HKCU\Software\Microsoft\Installer\Products' /s 2>/dev/null | tr -d '\r' |
        grep -c 'ProductName *REG_SZ *KL720 Service Tools$' || true
}
machine_registrations() {
    "$wine" reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | tr -d '\r' |
        grep -c 'ProductName *REG_SZ *KL720 Service Tools$' || true
}
user_path() {
    "$wine" reg query 'HKCU\Environment' /v PATH 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *PATH *REG_\(EXPAND_\)\{0,1\}SZ *//p'
}

# The fields of a shell link (.lnk, [MS-SHLLINK]) that a shortcut is about, one "name=value" a
# line: target (the link information's local path), description, working_dir, arguments.
read_shortcut() {
    python3 - "$1" <<'PYTHON'
import struct, sys

data = open(sys.argv[1], "rb").read()
if struct.unpack_from("<I", data, 0)[0] != 0x4C:
    sys.exit("not a shell link: " + sys.argv[1])
flags = struct.unpack_from("<I", data, 0x14)[0]
offset = 0x4C
if flags & 0x1:  # HasLinkTargetIDList
    offset += 2 + struct.unpack_from("<H", data, offset)[0]
target = ""
if flags & 0x2:  # HasLinkInfo
    size, header, info_flags, _, base = struct.unpack_from("<IIIII", data, offset)
    if info_flags & 0x1:  # VolumeIDAndLocalBasePath
        if header >= 0x24:
            unicode_base = struct.unpack_from("<I", data, offset + 0x1C)[0]
            end = offset + unicode_base
            while data[end:end + 2] != b"\0\0":
                end += 2
            target = data[offset + unicode_base:end].decode("utf-16-le")
        else:
            start = offset + base
            target = data[start:data.index(b"\0", start)].decode("cp1252")
    offset += size
unicode = bool(flags & 0x80)
fields = {}
for bit, name in ((0x4, "description"), (0x8, "relative_path"), (0x10, "working_dir"),
                  (0x20, "arguments"), (0x40, "icon")):
    if flags & bit:
        count = struct.unpack_from("<H", data, offset)[0]
        offset += 2
        length = count * 2 if unicode else count
        raw = data[offset:offset + length]
        fields[name] = raw.decode("utf-16-le" if unicode else "cp1252").rstrip("\0")
        offset += length
print("target=" + target)
for name in ("description", "working_dir", "arguments"):
    print(name + "=" + fields.get(name, ""))
PYTHON
}
shortcut_field() {
    read_shortcut "$1" | sed -n "s/^$2=//p"
}
# Windows paths compare without case.
same_windows_path() {
    local a b
    a=$(printf '%s' "$1" | tr '[:upper:]' '[:lower:]' | sed 's/\\$//')
    b=$(printf '%s' "$2" | tr '[:upper:]' '[:lower:]' | sed 's/\\$//')
    if [ "$a" = "$b" ]; then
        return 0
    fi
    echo "    expected: '$2'" >&2
    echo "    got:      '$1'" >&2
    return 1
}

programs=(flashloader.exe backuptool.exe kl720.exe)
flash_shortcut="$start_menu/Terminal de programmation KL720.lnk"
backup_shortcut="$start_menu/Sauvegarde et restitution KL720.lnk"

installed_files_present() {
    local file
    for file in "${programs[@]}" guide.html; do
        if [ ! -f "$install_dir/$file" ]; then
            echo "    missing: $install_dir/$file" >&2
            return 1
        fi
    done
    cmp -s "$install_dir/kl720.exe" "$windows_build/console/kl720.exe" &&
        cmp -s "$install_dir/flashloader.exe" "$windows_build/form_win32/flashloader.exe" &&
        cmp -s "$install_dir/backuptool.exe" "$windows_build/form_win32/backuptool.exe" &&
        cmp -s "$install_dir/guide.html" "$root/packaging/windows/guide.html"
}
no_program_file_left() {
    local file left=0
    for file in "${programs[@]}" guide.html; do
        if [ -e "$install_dir/$file" ]; then
            echo "    left: $install_dir/$file" >&2
            left=1
        fi
    done
    [ "$left" -eq 0 ]
}
path_holds_install_dir() {
    local path
    path=$(user_path)
    case ";${path,,};" in
        *";${install_dir_windows,,};"* | *";${install_dir_windows,,}\\;"*) return 0 ;;
    esac
    echo "    user PATH: '$path'" >&2
    return 1
}
path_lacks_install_dir() {
    ! path_holds_install_dir 2>/dev/null
}
one_product() {
    local products
    products=$(registered_products)
    printf '%s\n' "$products" >"$logs/products.txt"
    if [ -z "$products" ]; then
        echo "    no product registered" >&2
        return 1
    fi
    if [ "$(printf '%s\n' "$products" | wc -l)" -ne 1 ]; then
        echo "    registered: $products" >&2
        return 1
    fi
    equal "${products##* }" "$1"
}
no_product() {
    local products
    products=$(registered_products)
    if [ -n "$products" ]; then
        echo "    still registered: $products" >&2
        return 1
    fi
}

echo "== install ($msi)"
# The user's own PATH before the install, which the removal must give back exactly.
users_own_path='C:\outils;C:\autres'
"$wine" reg add 'HKCU\Environment' /v PATH /t REG_EXPAND_SZ /d "$users_own_path" /f \
    >"$logs/reg-add-path.out" 2>&1
check "the user's PATH is set before the install" equal "$(user_path)" "$users_own_path"
check "msiexec /i /qn ends with status 0" msiexec install /i "$(windows_path "$msi")"
check "the programs and the guide are in $install_dir_windows" installed_files_present
check "one product registered, version $version" one_product "$version"
check "registered for the current user (HKCU Installer\\Products)" equal "$(user_registrations)" 1
check "not registered for the machine" equal "$(machine_registrations)" 0
check "Documents\\KL720 made" test -d "$work_folder"
check "the shortcut 'Terminal de programmation KL720' is in the Start menu" test -f "$flash_shortcut"
check "the shortcut 'Sauvegarde et restitution KL720' is in the Start menu" test -f "$backup_shortcut"
if [ -f "$flash_shortcut" ] && [ -f "$backup_shortcut" ]; then
    read_shortcut "$flash_shortcut" >"$logs/flashloader-shortcut.txt"
    read_shortcut "$backup_shortcut" >"$logs/backuptool-shortcut.txt"
    check "flashloader's shortcut starts flashloader.exe" same_windows_path \
        "$(shortcut_field "$flash_shortcut" target)" "$install_dir_windows\\flashloader.exe"
    check "flashloader's shortcut works in Documents\\KL720" same_windows_path \
        "$(shortcut_field "$flash_shortcut" working_dir)" "$work_folder_windows"
    check "backuptool's shortcut starts backuptool.exe" same_windows_path \
        "$(shortcut_field "$backup_shortcut" target)" "$install_dir_windows\\backuptool.exe"
    check "backuptool's shortcut works in Documents\\KL720" same_windows_path \
        "$(shortcut_field "$backup_shortcut" working_dir)" "$work_folder_windows"
    check "backuptool's shortcut's description keeps its accents" equal \
        "$(shortcut_field "$backup_shortcut" description)" \
        "Sauvegarde les données du KL720 dans une image .sav, ou les y réécrit, par le port série"
fi
check "the user's PATH holds the install folder" path_holds_install_dir

help_status=0
"$wine" "$install_dir/kl720.exe" --help >"$logs/help.out" 2>&1 || help_status=$?
tr -d '\r' <"$logs/help.out" >"$logs/help.txt"
check "the installed kl720.exe --help ends with status 0" equal "$help_status" 0
check "kl720.exe --help prints its usage line" grep -q '^Utilisation: kl720 ' "$logs/help.txt"
check "kl720.exe --help lists the backup command" grep -Eq '^ *backup( |$)' "$logs/help.txt"

# A backup from Documents\KL720, kl720 found through the user's PATH, against the simulator on
# Wine's COM1 (Wine reads its port mapping when its server starts).
"$simulator" --folder "$work_folder" --samples >"$logs/samples.out" 2>&1
"$simulator" --folder "$work_folder" --port 1 --exit-after 300 >"$logs/simulator.out" 2>&1 &
simulator_pid=$!
for _ in $(seq 50); do
    [ -s "$logs/simulator.out" ] && break
    sleep 0.1
done
device=$(head -n1 "$logs/simulator.out")
case $device in
    /dev/*) ;;
    *)
        echo "kl720sim gave no device: $device" >&2
        exit 1
        ;;
esac
"$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$device" /f >/dev/null 2>&1
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
backup_status=0
(cd "$work_folder" && timeout 300 "$wine" cmd /c kl720 backup --force KL720.sav) \
    >"$logs/backup.out" 2>&1 || backup_status=$?
kill "$simulator_pid" 2>/dev/null || true
wait "$simulator_pid" 2>/dev/null || true
simulator_pid=""
# kl720's own lines (the log holds Wine's too).
tr -d '\r' <"$logs/backup.out" | grep '^kl720 backup: ' | sed 's/^/    /' || true
check "kl720 backup --force KL720.sav in Documents\\KL720 ends with status 0" \
    equal "$backup_status" 0
check "Documents\\KL720\\KL720.sav holds 8704 bytes" \
    equal "$(stat -c %s "$work_folder/KL720.sav" 2>/dev/null || echo none)" 8704

echo "== remove"
echo "a technician's note" >"$work_folder/notes.txt"
check "msiexec /x /qn ends with status 0" msiexec remove /x "$(windows_path "$msi")"
check "no program file left in $install_dir_windows" no_program_file_left
check "the install folder is gone" test ! -e "$install_dir"
check "the shortcuts are gone" test ! -e "$flash_shortcut" -a ! -e "$backup_shortcut"
check "no product registered" no_product
check "the user's PATH no longer holds the install folder" path_lacks_install_dir
check "the user's PATH is as it was before the install" equal "$(user_path)" "$users_own_path"
check "the user's files stay in Documents\\KL720" test -f "$work_folder/KL720.sav" \
    -a -f "$work_folder/Sauv_720.h86" -a -f "$work_folder/notes.txt"

echo "== upgrade from $older"
check "msiexec /i /qn of $older ends with status 0" msiexec install-older /i \
    "$(windows_path "$older_msi")"
check "one product registered, version $older" one_product "$older"
check "msiexec /i /qn of $version over $older ends with status 0" msiexec upgrade /i \
    "$(windows_path "$msi")"
check "one product registered, version $version" one_product "$version"
check "registered once for the current user" equal "$(user_registrations)" 1
check "the programs and the guide are in $install_dir_windows" installed_files_present
check "the shortcuts are there" test -f "$flash_shortcut" -a -f "$backup_shortcut"
check "the user's PATH holds the install folder once" equal \
    "$(user_path | tr ';' '\n' | grep -ci 'KL720 Service Tools')" 1
check "msiexec /x /qn after the upgrade ends with status 0" msiexec remove-upgraded /x \
    "$(windows_path "$msi")"
check "no program file left" no_program_file_left
check "no product registered" no_product

echo "== ALLUSERS=1"
check "msiexec /i /qn ALLUSERS=1 ends with status 0" msiexec install-machine /i \
    "$(windows_path "$msi")" ALLUSERS=1
check "registered for the machine (HKLM Installer\\Products)" equal "$(machine_registrations)" 1
check "not registered for the current user" equal "$(user_registrations)" 0
check "msiexec /x /qn of the machine's install ends with status 0" msiexec remove-machine /x \
    "$(windows_path "$msi")"
check "no product registered" no_product

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
