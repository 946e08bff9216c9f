#!/usr/bin/env bash
# kl720.exe under Wine, started as the console tests start the Linux kl720: in the working folder,
# whose COM1 entry leads to the line. Wine's COM1 is mapped to the link KL720_WINE_LINE, which is
# pointed at that entry first. Windows programs end their lines with CR LF on a pipe (the C
# library's text mode); the lines are handed on as a Linux program writes them.
set -uo pipefail
ln -sfn "$PWD/COM1" "$KL720_WINE_LINE"
"$KL720_WINE" "$KL720_EXE" "$@" 2> >(tr -d '\r' >&2) | tr -d '\r'
exit "${PIPESTATUS[0]}"
