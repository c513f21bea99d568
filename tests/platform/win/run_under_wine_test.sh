#!/usr/bin/env bash
# The wine runner against a stand-in for wine: a start that printed nothing
# and failed at once is tried again, a failure that printed anything is
# final, both streams pass through unmixed, and the program's status is the
# runner's.
#
#   run_under_wine_test.sh RUN-UNDER-WINE.SH
set -euo pipefail
runner=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/kx73-runner-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/prefix"
touch "$work/prefix/system.reg"
# The stand-in: start n (counted in $work/starts) behaves as the script's
# SCRIPT_n variable says; "silent:S" ends with status S and prints nothing.
cat >"$work/bin/wine" <<'WINE'
#!/usr/bin/env bash
n=$(( $(cat "$WORK/starts" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$WORK/starts"
eval "what=\${SCRIPT_$n:-ok}"
case $what in
  silent:*) exit "${what#silent:}" ;;
  loud:*) echo "out $n"; echo "err $n" >&2; exit "${what#loud:}" ;;
  slow:*) sleep 2; exit "${what#slow:}" ;;
  lost:*) echo "wine client error:0: recvmsg: Connection reset by peer" >&2; exit "${what#lost:}" ;;
  crashed:*) echo "wine: Unhandled page fault on write access" >&2; exit "${what#crashed:}" ;;
  ok) echo "out $n"; echo "err $n" >&2; exit 0 ;;
esac
WINE
chmod +x "$work/bin/wine"
export PATH="$work/bin:$PATH" WORK="$work"

failures=0
# case NAME EXPECTED-STATUS EXPECTED-STARTS EXPECTED-STDOUT [VAR=VALUE...]
case_() {
  local name=$1 status=$2 starts=$3 stdout=$4
  shift 4
  rm -f "$work/starts" "$work/prefix.restarts.log"
  local got=0
  env "$@" "$runner" "$work/prefix" program.exe arg </dev/null >"$work/out" 2>"$work/err" || got=$?
  local ran; ran=$(cat "$work/starts")
  if [ "$got" != "$status" ] || [ "$ran" != "$starts" ] || [ "$(cat "$work/out")" != "$stdout" ]; then
    echo "FAIL $name: status $got (want $status), starts $ran (want $starts), stdout '$(cat "$work/out")' (want '$stdout'), stderr '$(cat "$work/err")'"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

case_ "runs once when it works"                0 1 "out 1"
case_ "silent failures are started again"      0 3 "out 3" SCRIPT_1=silent:1 SCRIPT_2=silent:1
case_ "a failure that printed is final"        3 1 "out 1" SCRIPT_1=loud:3
case_ "gives up after its starts, with status" 1 4 ""      SCRIPT_1=silent:1 SCRIPT_2=silent:1 SCRIPT_3=silent:1 SCRIPT_4=silent:1
case_ "the number of starts is a setting"      1 2 ""      KX73_WINE_STARTS=2 SCRIPT_1=silent:1 SCRIPT_2=silent:1
case_ "a lost wine server is a failed start"   0 2 "out 2" SCRIPT_1=lost:1
case_ "a crash that wine reports is final"     5 1 ""      SCRIPT_1=crashed:5
case_ "a slow silent failure is final"         5 1 ""      KX73_WINE_QUICK_SECONDS=1 SCRIPT_1=slow:5

# The streams stay apart, and each restart is logged beside the prefix.
rm -f "$work/starts" "$work/prefix.restarts.log"
SCRIPT_1=silent:1 "$runner" "$work/prefix" program.exe arg >"$work/out" 2>"$work/err"
if [ "$(cat "$work/out")" != "out 2" ] || [ "$(cat "$work/err")" != "err 2" ] ||
   ! grep -q 'program.exe arg: printed nothing, status 1' "$work/prefix.restarts.log"; then
  echo "FAIL streams and log: out '$(cat "$work/out")', err '$(cat "$work/err")', log '$(cat "$work/prefix.restarts.log" 2>/dev/null)'"
  failures=$((failures + 1))
else
  echo "ok   streams apart, restart logged"
fi
[ "$failures" = 0 ]
