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
# shellcheck source=cmake/windows/panes.sh
. "$here/panes.sh"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
panes_open

fail() { echo "key script: $*" >&2; exit 1; }

# Starts window $1 running the rest of the arguments in directory $work/$1,
# on a copy of the sample, with KX73 unset.
start() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  cp "$sample" "$work/$name/KX73.DTF"
  pane_start "$name" "$work/$name" env KX73= "$@"
}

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
  edit_keys "$name"
done
for name in "${editors[@]}"; do
  status=$(wait_status "$name")
  [ "$status" = 0 ] || { cat "$work/$name.err" >&2; fail "$name ended with status $status"; }
  [ -f "$work/$name/KX73SP.DTF" ] || fail "$name saved no KX73SP.DTF"
done
for name in windows windows-vt; do
  cmp "$work/native/KX73SP.DTF" "$work/$name/KX73SP.DTF" || fail "$name saved other bytes than the native editor"
done
edited_sample "$sample" >"$work/expected.DTF"
cmp -s "$work/expected.DTF" "$sample" && fail "the expected file is the sample itself"
cmp "$work/expected.DTF" "$work/native/KX73SP.DTF" || fail "the native editor saved other bytes than the edit makes"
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
