#!/usr/bin/env bash
# Runs a Windows program of a cross build under wine, in a wine prefix of
# that build's own (the first argument), so that tests never touch the
# user's ~/.wine. The prefix is made once; concurrent first runs wait for it.
# With no program it only makes the prefix (the configure step does that, so
# that no test pays for it under a time limit).
#
# Every run of a test program and every listing of its tests at build time
# (gtest_discover_tests) comes through here. On a loaded machine wine now
# and then fails to start a program at all: no output (or only wine's
# "wine client error:" lines), a failure status, within moments. Such a start is tried again, up to KX73_WINE_STARTS times
# in all; a program that printed anything and failed is a real failure and
# is never run twice. Each restart is noted in PREFIX.restarts.log. A
# program on a terminal (the key script's editor in tmux) runs as it is:
# its output cannot be watched without taking the terminal from it.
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
[ -t 1 ] && exec wine "$@"

starts=${KX73_WINE_STARTS:-4}
# A failed start ends within this many seconds; a test that ran and failed
# silently for longer is not retried.
quick=${KX73_WINE_QUICK_SECONDS:-10}
seen=$(mktemp "${TMPDIR:-/tmp}/kx73-wine-XXXXXX")
trap 'rm -f "$seen" "$seen.out" "$seen.err"' EXIT

for ((start = 1; ; start++)); do
  : >"$seen.out"
  : >"$seen.err"
  began=$SECONDS
  # The program writes to files, which are passed on as they grow (nothing
  # is held back, so a timed-out test still shows what it printed) until
  # the program has ended. Not pipes: the first program of a new wine
  # server hands its output to the services the server starts, which keep
  # a pipe open, and so its run, as long as any other program keeps that
  # server up.
  wine "$@" <&0 >"$seen.out" 2>"$seen.err" 3>&- &
  program=$!
  tail -q -s 0.05 --pid="$program" -f "$seen.out" &
  out=$!
  tail -q -s 0.05 --pid="$program" -f "$seen.err" >&2 &
  err=$!
  status=0
  wait "$program" || status=$?
  wait "$out" "$err" || true
  cat "$seen.out" "$seen.err" >"$seen"
  # Wine's own lines of a lost connection to its server (it was ending as
  # the program started) are no output of the program.
  printed=$(grep -cv '^wine client error:' "$seen" || true)
  [ "$status" -ne 0 ] && [ "$printed" = 0 ] && [ $((SECONDS - began)) -le "$quick" ] && [ "$start" -lt "$starts" ] || exit "$status"
  # Written beside the prefix, not to the program's output, which a test
  # may match whole; the log shows how often wine failed to start.
  echo "$(date -u +%FT%TZ) $*: printed nothing, status $status after $((SECONDS - began)) s; start $((start + 1))" >>"$prefix.restarts.log"
done
