#!/usr/bin/env bash
# kx73cfg.exe --check under wine on a settings directory with a Japanese
# name (ソ and 表 end in 0x5C, the byte of "\", in CP932), named by KX73, by
# the argument and as the current directory, with wine's ANSI code page at
# 1252, where a name that passed through it would be lost.
#
#   japanese_directory_test.sh RUN-UNDER-WINE.SH PREFIX KX73CFG.EXE SAMPLE
set -euo pipefail
runner=$1 prefix=$2 exe=$3 sample=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/kx73-jp-XXXXXX")
trap 'rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8  # wine reads the names from the environment in UTF-8
dir="$work/ゲームソ表"
mkdir -p "$dir"
cp "$sample" "$dir/KX73.DTF"
windows="Z:$(printf '%s' "$dir" | tr / '\\')"

failures=0
check() {  # check NAME PREFIX [--check ARGS], in $PWD, with KX73 as set
  local name=$1 p=$2
  shift 2
  local out status=0
  out=$("$runner" "$p" "$exe" --check "$@" </dev/null 2>&1) || status=$?
  if [ "$status" = 0 ] && printf '%s' "$out" | grep -qF "ゲームソ表"; then
    echo "ok   $name"
  else
    echo "FAIL $name: status $status: $out"
    failures=$((failures + 1))
  fi
}
KX73="$windows" check "KX73" "$prefix"
KX73= check "argument" "$prefix" "$windows"
(cd "$dir" && KX73= check "current directory" "$prefix") || failures=$((failures + 1))
[ "$failures" = 0 ]
