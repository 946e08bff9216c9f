#!/usr/bin/env bash
# kl720.exe under Wine, started as the console tests start the Linux kl720: in the working folder,
# whose COM1 entry leads to the line (and COM2 to COM4 to the other instruments of a bench). Wine's
# COM1 is mapped to the link KL720_WINE_LINE, and COM2 to COM4 to the links of those names beside
# it; each is pointed at the folder's entry of its name first. Windows programs end their lines with CR LF on a pipe (the C
# library's text mode); the lines are handed on as a Linux program writes them.
set -uo pipefail
ln -sfn "$PWD/COM1" "$KL720_WINE_LINE"
lines=$(dirname "$KL720_WINE_LINE")
for n in 2 3 4; do
    ln -sfn "$PWD/COM$n" "$lines/COM$n"
done
"$KL720_WINE" "$KL720_EXE" "$@" 2> >(tr -d '\r' >&2) | tr -d '\r'
exit "${PIPESTATUS[0]}"
