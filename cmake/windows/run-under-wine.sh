#!/bin/sh
# Runs a Windows program of a cross build under wine, in a wine prefix of
# that build's own (the first argument), so that tests never touch the
# user's ~/.wine. The prefix is made once; concurrent first runs wait for it.
# With no program it only makes the prefix (the configure step does that, so
# that no test pays for it under a time limit).
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix" WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  flock "$prefix.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }'
fi
[ $# -gt 0 ] || exit 0
exec wine "$@"
