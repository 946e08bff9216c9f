#!/usr/bin/env bash
# Holds the Windows programs to the oldest Windows each architecture supports: every function a
# program imports (objdump -p) must be in the list of what that Windows' DLLs export, and its
# header must ask for no newer subsystem than that Windows'.
#   - 32-bit (pei-i386): Windows XP SP3, packaging/windows/floor/xp-sp3-i686.txt, subsystem 5.1;
#   - 64-bit (pei-x86-64): Windows 7, packaging/windows/floor/windows7-x64.txt, subsystem 6.1.
# Each list gives, for each DLL and function, the public source it was checked against. A DLL that
# is not part of Windows (a compiler runtime left dynamic, say) fails too, as does a function
# imported by ordinal alone, which no list can vouch for.
#   scripts/check-windows-imports.sh                 the programs of both Windows builds
#   scripts/check-windows-imports.sh PROGRAM.exe...  those programs
# The build folders are ./build-windows and ./build-windows-i686 unless KL720_WINDOWS_BUILD_DIR and
# KL720_WINDOWS_I686_BUILD_DIR name others. Prints each program's architecture, subsystem version
# and import count, then every import outside its list; exits 1 when any program fails.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
floors=$root/packaging/windows/floor

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
    for build in "${KL720_WINDOWS_BUILD_DIR:-$root/build-windows}" \
        "${KL720_WINDOWS_I686_BUILD_DIR:-$root/build-windows-i686}"; do
        programs+=("$build/form_win32/flashloader.exe" "$build/form_win32/backuptool.exe"
            "$build/console/kl720.exe")
    done
fi

# The functions a list allows, one "dll function" a line, the DLL's name in lower case.
allowed_imports() {
    sed -e 's/#.*//' "$1" | awk 'NF >= 2 { print tolower($1) " " $2 }' | sort -u
}

# The program's imports, one "dll function" a line, the DLL's name in lower case; a function
# imported by ordinal alone as "dll #ordinal".
program_imports() {
    objdump -p "$1" | awk '
        /^The Import Tables/ { imports = 1; next }
        imports && /^The / { imports = 0 }
        imports && /^\tDLL Name: / { dll = tolower($3); next }
        imports && dll != "" && /^\t[0-9a-f]+\t/ {
            if (NF >= 3) { print dll " " $3 } else { print dll " #" $2 }
        }' | sort -u
}

failed=0
for program in "${programs[@]}"; do
    if [ ! -f "$program" ]; then
        echo "FAIL $program: no such program (scripts/build-windows.sh builds them)"
        failed=1
        continue
    fi
    header=$(objdump -p "$program")
    format=$(objdump -f "$program" | sed -n 's/.*file format \(.*\)$/\1/p')
    case $format in
        pei-i386) floor="Windows XP SP3" list=$floors/xp-sp3-i686.txt newest=(5 1) ;;
        pei-x86-64) floor="Windows 7" list=$floors/windows7-x64.txt newest=(6 1) ;;
        *)
            echo "FAIL $program: not a Windows program of either architecture ($format)"
            failed=1
            continue
            ;;
    esac
    major=$(awk '$1 == "MajorSubsystemVersion" { print $2 }' <<<"$header")
    minor=$(awk '$1 == "MinorSubsystemVersion" { print $2 }' <<<"$header")
    imports=$(program_imports "$program")
    outside=$(comm -23 <(echo "$imports") <(allowed_imports "$list"))
    count=$(grep -c . <<<"$imports" || true)
    dlls=$(cut -d' ' -f1 <<<"$imports" | sort -u | tr '\n' ' ')
    echo "$program: $format, subsystem $major.$minor, $count functions from ${dlls% }"
    if [ "$major" -gt "${newest[0]}" ] ||
        { [ "$major" -eq "${newest[0]}" ] && [ "$minor" -gt "${newest[1]}" ]; }; then
        echo "FAIL $program: subsystem $major.$minor is newer than $floor's (${newest[0]}.${newest[1]})"
        failed=1
    fi
    if [ -n "$outside" ]; then
        known_dlls=$(allowed_imports "$list" | cut -d' ' -f1 | sort -u)
        # A DLL that no entry names: not part of Windows (a compiler runtime, say), one line.
        for dll in $(cut -d' ' -f1 <<<"$outside" | sort -u); do
            if ! grep -qx "$dll" <<<"$known_dlls"; then
                echo "FAIL $program imports $(grep -c "^$dll " <<<"$outside") functions from" \
                    "$dll, which is not a DLL of $floor ($(basename "$list"))"
            fi
        done
        while read -r dll function; do
            if grep -qx "$dll" <<<"$known_dlls"; then
                echo "FAIL $program imports $function from $dll, not in $floor's list" \
                    "($(basename "$list"))"
            fi
        done <<<"$outside"
        failed=1
    else
        echo "  every import is in $floor's list ($(basename "$list"))"
    fi
done
exit "$failed"
