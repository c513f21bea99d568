#!/usr/bin/env bash
# Runs a Windows program under wine on a console of its own: wine gives a
# program a console only when it starts on a terminal, so script(1) makes
# one. The program's stderr (its report) comes back here; its status is
# this script's.
#
#   on_a_console.sh RUN-UNDER-WINE.SH PREFIX PROGRAM.EXE [ARGUMENTS...]
set -euo pipefail
report=$(mktemp "${TMPDIR:-/tmp}/kx73-console-XXXXXX")
trap 'rm -f "$report"' EXIT
printf -v command '%q ' "$@"
status=0
script -qec "$command 2>$(printf %q "$report")" /dev/null </dev/null >/dev/null || status=$?
cat "$report" >&2
exit "$status"
