#!/usr/bin/env bash
# kx73cfg.exe under wine on a settings directory with a Japanese name (ソ
# and 表 end in 0x5C, the byte of "\", in CP932), named by KX73, by the
# argument and as the current directory, with wine's ANSI code page at 1252
# (where a name that passed through it would be lost) and at 932 (where its
# bytes would hold a false "\"). Each time --check must load the file there,
# and the editor, on a console in tmux, must load it, take an edit and save
# it there with ESC: the edit's bytes and nothing else, no file left beside.
#
# Wine takes its ANSI code page from the POSIX locale (the registry's is
# ignored): 932 needs a ja_JP locale that the C library accepts, or wine's
# own side falls back to ASCII for file names. One is made here with
# localedef, in the scratch directory, as any user; a machine without
# localedef's ja_JP source skips the 932 half (status 77) unless
# KX73_NO_SKIP is set, as CI sets it, where the test fails instead. Which
# code page each half ran at is asked of wine, not assumed.
#
#   japanese_directory_test.sh RUN-UNDER-WINE.SH PREFIX KX73CFG.EXE CODE_PAGES.EXE SAMPLE
set -euo pipefail
runner=$1 prefix=$2 exe=$3 probe=$4 sample=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kx73-jp-XXXXXX")
socket="kx73-jp-$$"
trap 'rm -rf "$work"' EXIT  # panes_open widens it to the panes
# shellcheck source=cmake/windows/panes.sh
. "$here/../../../cmake/windows/panes.sh"

fail() { echo "FAIL $*" >&2; exit 1; }
# The means for a part are missing: a skip, or in CI a failure.
unavailable() {
  [ -z "${KX73_NO_SKIP:-}" ] || fail "$* (KX73_NO_SKIP is set, so this is no skip)"
  echo "skipped: $*"
  exit 77
}
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

command -v tmux >/dev/null || unavailable "no tmux, which gives the editor its console"
# wine reads names, the environment and the arguments in the locale's
# encoding: UTF-8 in both halves.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LOCPATH
panes_open
edited_sample "$sample" >"$work/expected.DTF"
cmp -s "$work/expected.DTF" "$sample" && fail "the expected file is the sample itself"

# at_code_page CP: the environment for wine at ANSI code page CP, in `at`.
at_code_page() {
  case $1 in
    1252) at=(LANG=C.UTF-8 LC_ALL=C.UTF-8) ;;
    932) at=(LOCPATH="$work/locale" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8) ;;
  esac
  local got
  got=$(env "${at[@]}" "$runner" "$prefix" "$probe" </dev/null | tr -d '\r')
  [ "${got%% *}" = "$1" ] || fail "code page $1: wine runs at ANSI and OEM code pages $got"
  echo "ok   wine's code pages are $got"
}

# The three ways of naming the directory. naming WAY DIR sets `where` (the
# directory to start in), `kx73` and `args` (the editor's arguments).
ways=(KX73 argument current-directory)
naming() {
  where=$work kx73='' args=()
  case $1 in
    KX73) kx73=$(windows_path "$2") ;;
    argument) args=("$(windows_path "$2")") ;;
    current-directory) where=$2 ;;
  esac
}

# Checks, loads, edits and saves in each way at code page $1; the editors
# run side by side, sharing the prefix's wine server.
prove() {
  local cp=$1 way dir out status
  at_code_page "$cp"
  for way in "${ways[@]}"; do
    dir="$work/$cp-$way/ゲームソ表"
    mkdir -p "$dir"
    cp "$sample" "$dir/KX73.DTF"
    naming "$way" "$dir"
    status=0
    out=$(cd "$where" && env "${at[@]}" KX73="$kx73" "$runner" "$prefix" "$exe" --check "${args[@]}" </dev/null 2>&1) ||
      status=$?
    [ "$status" = 0 ] && printf '%s' "$out" | grep -qF "$(windows_path "$dir")\\KX73.DTF" ||
      fail "code page $cp, $way: --check: status $status: $out"
    echo "ok   code page $cp, $way: --check"
  done
  # Only now the editors, which keep wine's server up while they wait for
  # keys: a --check run beside them could start wine's services, which keep
  # its output open until the server ends, and the runner would wait for
  # that output to end.
  for way in "${ways[@]}"; do
    dir="$work/$cp-$way/ゲームソ表"
    naming "$way" "$dir"
    pane_start "$cp-$way" "$where" env "${at[@]}" KX73="$kx73" KX73_CONSOLE=cells "$runner" "$prefix" "$exe" "${args[@]}"
  done
  for way in "${ways[@]}"; do
    wait_for "SAVE & QUIT" "$cp-$way"
    keys "$cp-$way" NPage
    wait_for '(.MSP)' "$cp-$way"
    edit_keys "$cp-$way"
  done
  for way in "${ways[@]}"; do
    dir="$work/$cp-$way/ゲームソ表"
    status=$(wait_status "$cp-$way")
    [ "$status" = 0 ] || fail "code page $cp, $way: the editor ended with status $status: $(cat "$work/$cp-$way.err")"
    cmp "$work/expected.DTF" "$dir/KX73SP.DTF" || fail "code page $cp, $way: the save is not the edit's bytes"
    cmp -s "$sample" "$dir/KX73.DTF" || fail "code page $cp, $way: KX73.DTF was written"
    [ "$(ls -A "$dir" | tr '\n' ' ')" = "KX73.DTF KX73SP.DTF " ] || fail "code page $cp, $way: left $(ls -A "$dir")"
    echo "ok   code page $cp, $way: ESC saved the edit there"
  done
}

prove 1252

command -v localedef >/dev/null || unavailable "code page 932: no localedef to make a ja_JP locale with"
mkdir "$work/locale"
if ! localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >"$work/localedef.out" 2>&1; then
  [ -e /usr/share/i18n/locales/ja_JP ] || unavailable "code page 932: no ja_JP locale source (Debian: the locales package)"
  fail "code page 932: localedef made no ja_JP.UTF-8: $(cat "$work/localedef.out")"
fi
charmap=$(LOCPATH="$work/locale" LC_ALL=ja_JP.UTF-8 locale charmap 2>&1)
[ "$charmap" = UTF-8 ] || fail "code page 932: the C library does not take the ja_JP.UTF-8 made: $charmap"
prove 932
