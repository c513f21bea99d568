#!/usr/bin/env bash
# One key script, typed into the native editor and into the Windows one
# under wine (once drawing cells, once VT sequences: KX73_CONSOLE), each in
# an 80 x 24 tmux pane of its own: PgDn to page 2, then into its first
# field ASCII, Japanese and half-width katakana, one Backspace, ESC. The
# saved KX73SP.DTF must be the same bytes in all three. Then the Windows
# editor once more, ended by Ctrl-C: status 130, nothing saved.
#
#   cmake/windows/key-script.sh NATIVE-KX73CFG KX73CFG.EXE [WINE-PREFIX]
set -euo pipefail
native=$(realpath "$1")
exe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(realpath -m "${3:-$(dirname "$exe")/wine}")
sample="$here/../../examples/KX73.DTF"
work=$(mktemp -d "${TMPDIR:-/tmp}/kx73-keys-XXXXXX")
socket="kx73-keys-$$"
cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; [ -n "${KX73_KEEP:-}" ] || rm -rf "$work"; }
trap cleanup EXIT

fail() { echo "key script: $*" >&2; exit 1; }

# Waits until the pane shows `text` (a fixed string), at most 30 s.
wait_for() {
  local text=$1
  for _ in $(seq 300); do
    tmux -L "$socket" capture-pane -p -t "$2" | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  tmux -L "$socket" capture-pane -p -t "$2" >&2
  fail "$2: never showed $text"
}

# Waits until the pane shows anything at all, then a moment more: wine's
# console draws VT output garbled (the frames themselves are checked by
# tests/platform/win/console_vt_test.cpp), so the VT editor's pane is no
# text to wait for. Keys typed early wait in the console's input.
wait_drawn() {
  for _ in $(seq 300); do
    tmux -L "$socket" capture-pane -p -t "$1" | grep -q '[^[:space:]]' && { sleep 1; return 0; }
    sleep 0.1
  done
  fail "$1: never drew anything"
}

# Waits for the program in window $1 to end; prints its status.
wait_status() {
  for _ in $(seq 300); do
    [ -s "$work/$1.status" ] && { cat "$work/$1.status"; return 0; }
    sleep 0.1
  done
  fail "$1: did not end"
}

# Starts window $1 running the rest of the arguments in directory $work/$1.
start() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  cp "$sample" "$work/$name/KX73.DTF"
  local command
  printf -v command '%q ' "$@"
  tmux -L "$socket" new-window -d -n "$name" \
    "cd '$work/$name' && KX73= $command 2>'$work/$name.err'; echo \$? > '$work/$name.status'; sleep 60"
}

keys() { tmux -L "$socket" send-keys -t "$1" "${@:2}"; sleep 0.3; }

tmux -L "$socket" new-session -d -x 80 -y 24 -s keys "sleep 600"
tmux -L "$socket" set-option -g default-size 80x24 >/dev/null 2>&1 || true
export LANG=C.UTF-8 LC_ALL=C.UTF-8

wine_run=("$here/run-under-wine.sh" "$prefix" "$exe")
start native env TERM=xterm-256color "$native"
start windows env KX73_CONSOLE=cells "${wine_run[@]}"
start windows-vt env KX73_CONSOLE=vt "${wine_run[@]}"
editors=(native windows windows-vt)

# Waits for `text` in the pane of an editor whose screen can be read.
wait_page() {
  if [ "$2" = windows-vt ]; then wait_drawn "$2"; else wait_for "$1" "$2"; fi
}

for name in "${editors[@]}"; do
  wait_page "SAVE & QUIT" "$name"
  keys "$name" NPage
  # Page 2's first field, a directory: its help names message files (.MSP).
  wait_page '(.MSP)' "$name"
  keys "$name" -l 'Ab1'
  keys "$name" -l 'あ漢'
  keys "$name" -l 'ｶﾀ'
  keys "$name" BSpace
  keys "$name" Escape
done
for name in "${editors[@]}"; do
  status=$(wait_status "$name")
  [ "$status" = 0 ] || { cat "$work/$name.err" >&2; fail "$name ended with status $status"; }
  [ -f "$work/$name/KX73SP.DTF" ] || fail "$name saved no KX73SP.DTF"
done
for name in windows windows-vt; do
  cmp "$work/native/KX73SP.DTF" "$work/$name/KX73SP.DTF" || fail "$name saved other bytes than the native editor"
done
cmp -s "$work/native/KX73SP.DTF" "$sample" && fail "the keys changed nothing"
grep -qF "$(printf 'C:\\KX73\\MSG\\Ab1\x82\xa0\x8a\xbf\xb6\\')" "$work/windows/KX73SP.DTF" ||
  fail "the edited field is not in the saved file"
for name in windows windows-vt; do
  [ "$(cmp -s "$work/$name/KX73.DTF" "$sample" && echo same)" = same ] || fail "$name wrote KX73.DTF"
done

start interrupted "${wine_run[@]}"
wait_for "SAVE & QUIT" interrupted
keys interrupted NPage
wait_for '(.MSP)' interrupted
keys interrupted -l 'x'
keys interrupted C-c
status=$(wait_status interrupted)
[ "$status" = 130 ] || fail "Ctrl-C ended with status $status, not 130"
[ "$(ls "$work/interrupted")" = KX73.DTF ] || fail "Ctrl-C left $(ls "$work/interrupted")"
echo "key script: the Windows editor saved the native editor's bytes on both output paths; Ctrl-C saved nothing"
