#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh), installs it with apt-get, checks the installed
# programs, then removes the package again. Exits non-zero when a check fails.
#
# Each window program is started under Xvfb by the command of its installed menu entry, with
# HOME set to an empty temporary folder:
#   - first start: ~/KL720 is created and said so on standard error, the program stays up, its
#     window is listed, and ~/KL720 (not HOME) holds Port_com.txt and Vits_com.txt;
#   - second start, with the installed simulator linked as COM1 of ~/KL720: nothing is said, the
#     main window with its caption is listed;
#   - started from a terminal (the installed program itself, in another folder): it works in
#     that folder and creates no ~/KL720.
# Then the installed kl720sim --help and, when the package holds it, kl720 --help.
#
#   scripts/test-package.sh            (KL720_BUILD_DIR: a build folder to reuse, as for
#                                       scripts/package.sh)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# How long a window program must stay up before its windows are listed.
settle_seconds=3

# Under Xvfb: starts one program, waits, lists the top-level windows into a file, then ends the
# program. Arguments: the folder to start in, the file for the program's standard error, the
# file for the window list, the file that gets "alive" when the program was still running,
# then the command.
if [ "${1:-}" = "--under-display" ]; then
    shift
    folder=$1 error_file=$2 window_file=$3 alive_file=$4
    shift 4
    cd "$folder"
    "$@" >/dev/null 2>"$error_file" &
    program_pid=$!
    sleep "$settle_seconds"
    xwininfo -root -tree >"$window_file"
    if kill -0 "$program_pid" 2>/dev/null; then
        echo alive >"$alive_file"
        kill -TERM "$program_pid"
    fi
    wait "$program_pid" || true
    exit 0
fi

started=$SECONDS

# shellcheck source=scripts/install_packages.sh
source "$root/scripts/install_packages.sh"
kl720_packages+=(x11-utils) # xwininfo
install_missing_packages

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

passed=0
failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $what"
    else
        failed=$((failed + 1))
        echo "FAILED: $what"
    fi
}

work=$(mktemp -d)
simulator_pid=""
package_name=""
finish() {
    if [ -n "$simulator_pid" ] && kill -0 "$simulator_pid" 2>/dev/null; then
        kill -TERM "$simulator_pid"
        wait "$simulator_pid" || true
    fi
    if [ -n "$package_name" ] && dpkg-query -W -f='${Status}' "$package_name" 2>/dev/null |
        grep -q 'install ok installed'; then
        DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq "$package_name" >/dev/null
    fi
    rm -rf "$work"
}
trap finish EXIT

package=$(bash "$root/scripts/package.sh" | tail -n 1)
package_name=$(dpkg-deb --field "$package" Package)
echo "Package: $package ($(stat -c %s "$package") bytes)"

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --reinstall "$package" >/dev/null
check "$package_name is installed" \
    sh -c "dpkg-query -W -f='\${Status}' '$package_name' | grep -q 'install ok installed'"

installed_files=$(dpkg -L "$package_name")
has_file() { grep -qx "$1" <<<"$installed_files" && [ -e "$1" ]; }

desktop_entries=()
for program in flashloader backuptool; do
    desktop_entries+=("/usr/share/applications/kl720-$program.desktop")
done
for path in /usr/bin/flashloader /usr/bin/backuptool /usr/bin/kl720sim \
    /usr/libexec/kl720/menu-start "${desktop_entries[@]}" \
    /usr/share/icons/hicolor/scalable/apps/kl720-service-tools.svg \
    /usr/share/man/man1/flashloader.1.gz /usr/share/man/man1/backuptool.1.gz \
    /usr/share/man/man1/kl720sim.1.gz \
    "/usr/share/doc/$package_name/copyright" "/usr/share/doc/$package_name/changelog.Debian.gz"; do
    check "installed: $path" has_file "$path"
done
check "the installed menu entries are valid (desktop-file-validate)" \
    desktop-file-validate "${desktop_entries[@]}"

# A window program started by its menu entry's command.
menu_command() {
    local entry=$1
    sed -n 's/^Exec=//p' "$entry"
}
in_display() {
    xvfb-run -a -s "-screen 0 1024x768x24" "$0" --under-display "$@"
}

main_window_caption() {
    case "$1" in
        flashloader) echo "Terminal de programmation KL720 version 2.0 (-> Windows XP)" ;;
        backuptool) echo "Sauvegarde et restitution des données du KL720 version 2.0" ;;
    esac
}

for program in flashloader backuptool; do
    entry=/usr/share/applications/kl720-$program.desktop
    read -r -a command <<<"$(menu_command "$entry")"
    caption=$(main_window_caption "$program")
    home=$work/home-$program
    mkdir -p "$home"
    folder=$home/KL720

    # First start from the menu, in an empty home folder.
    HOME=$home in_display "$home" "$work/$program-1.err" "$work/$program-1.windows" \
        "$work/$program-1.alive" "${command[@]}"
    check "$program (menu, first start) created ~/KL720" test -d "$folder"
    check "$program (menu, first start) said so on standard error" \
        grep -qF "dossier de travail créé: $folder" "$work/$program-1.err"
    check "$program (menu, first start) stayed up ${settle_seconds} s" \
        test -f "$work/$program-1.alive"
    check "$program (menu, first start) has a window" \
        grep -qF "(\"$program\" " "$work/$program-1.windows"
    for file in Port_com.txt Vits_com.txt; do
        check "$program (menu, first start): ~/KL720 holds $file" test -f "$folder/$file"
        check "$program (menu, first start): the home folder holds no $file" \
            test ! -e "$home/$file"
    done

    # Second start from the menu, with the simulated instrument as COM1 of ~/KL720 (the port
    # that the first start remembered): the port opens, so the main window shows at once.
    /usr/bin/kl720sim --folder "$folder" --port 1 --exit-after 60 >"$work/simulator.out" &
    simulator_pid=$!
    for _ in $(seq 1 50); do
        [ -e "$folder/COM1" ] && break
        sleep 0.1
    done
    check "the installed kl720sim linked COM1 into ~/KL720" test -e "$folder/COM1"
    HOME=$home in_display "$home" "$work/$program-2.err" "$work/$program-2.windows" \
        "$work/$program-2.alive" "${command[@]}"
    kill -TERM "$simulator_pid"
    wait "$simulator_pid" || true
    simulator_pid=""
    check "$program (menu, second start) said nothing about the folder" \
        bash -c "! grep -qF 'dossier de travail' '$work/$program-2.err'"
    check "$program (menu, second start) stayed up ${settle_seconds} s" \
        test -f "$work/$program-2.alive"
    check "$program (menu, second start) shows the window \"$caption\"" \
        grep -qF "\"$caption\": (\"$program\" " "$work/$program-2.windows"

    # Started from a terminal: the current folder stays the working folder.
    terminal_home=$work/terminal-home-$program
    terminal_folder=$work/terminal-folder-$program
    mkdir -p "$terminal_home" "$terminal_folder"
    HOME=$terminal_home in_display "$terminal_folder" "$work/$program-3.err" \
        "$work/$program-3.windows" "$work/$program-3.alive" "/usr/bin/$program"
    check "$program (terminal) stayed up ${settle_seconds} s" test -f "$work/$program-3.alive"
    check "$program (terminal) kept its settings in the current folder" \
        test -f "$terminal_folder/Port_com.txt" -a -f "$terminal_folder/Vits_com.txt"
    check "$program (terminal) created no ~/KL720" test ! -e "$terminal_home/KL720"
done

kl720sim_help() { /usr/bin/kl720sim --help >"$work/kl720sim.help"; }
check "kl720sim --help" kl720sim_help
check "kl720sim --help shows its usage" grep -q "^Usage: kl720sim" "$work/kl720sim.help"

if has_file /usr/bin/kl720; then
    kl720_help() { /usr/bin/kl720 --help >"$work/kl720.help" && [ -s "$work/kl720.help" ]; }
    check "kl720 --help" kl720_help
    check "installed: /usr/share/man/man1/kl720.1.gz" has_file /usr/share/man/man1/kl720.1.gz
    # Every option that the help names is in the manual page.
    zcat /usr/share/man/man1/kl720.1.gz | sed 's/\\-/-/g' >"$work/kl720.man"
    while read -r option; do
        check "the manual page of kl720 names $option" grep -q -- "$option" "$work/kl720.man"
    done < <(grep -o -- '--[a-z][a-z-]*' "$work/kl720.help" | sort -u)
fi

DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq "$package_name" >/dev/null
check "$package_name is removed" test ! -e /usr/bin/flashloader -a ! -e /usr/libexec/kl720/menu-start

echo "Package checks took $((SECONDS - started)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
