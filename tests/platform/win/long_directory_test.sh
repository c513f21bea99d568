#!/usr/bin/env bash
# kx73cfg.exe under wine, on a console (an 80 x 24 tmux pane), in a settings
# directory whose full Windows path is 250 characters: the settings file's
# path is past MAX_PATH and its temporary file's further still. ESC right
# after start must save KX73SP.DTF there, the loaded bytes as they were,
# with nothing left beside it.
#
#   long_directory_test.sh RUN-UNDER-WINE.SH PREFIX KX73CFG.EXE SAMPLE
set -euo pipefail
runner=$(realpath "$1") prefix=$(realpath -m "$2") exe=$(realpath "$3") sample=$(realpath "$4")
command -v tmux >/dev/null || { echo "no tmux: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kx73-long-XXXXXX")
socket="kx73-long-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# Components of 60 until the Windows form (Z: in front) is 250 characters.
dir=$work
while [ $((${#dir} + 2 + 61)) -le 250 ]; do dir="$dir/$(printf 'd%.0s' $(seq 60))"; done
last=$((250 - 2 - ${#dir} - 1))
dir="$dir/$(printf 'e%.0s' $(seq "$last"))"
mkdir -p "$dir"
windows="Z:$(printf '%s' "$dir" | tr / '\\')"
[ ${#windows} = 250 ] || { echo "FAIL the directory's path has ${#windows} characters"; exit 1; }
cp "$sample" "$dir/KX73.DTF"

printf -v command '%q ' env KX73="$windows" KX73_CONSOLE=cells "$runner" "$prefix" "$exe"
tmux -L "$socket" new-session -d -x 80 -y 24 \
  "cd '$work' && $command 2>'$work/err'; echo \$? >'$work/status'; sleep 60"
for _ in $(seq 600); do
  tmux -L "$socket" capture-pane -p | grep -qF "SAVE & QUIT" && break
  sleep 0.1
done
tmux -L "$socket" capture-pane -p | grep -qF "SAVE & QUIT" || { echo "FAIL page 1 never showed"; exit 1; }
tmux -L "$socket" send-keys Escape
for _ in $(seq 300); do
  [ -s "$work/status" ] && break
  sleep 0.1
done
status=$(cat "$work/status" 2>/dev/null || echo "none")
[ "$status" = 0 ] || { echo "FAIL status $status: $(cat "$work/err")"; exit 1; }
[ "$(ls -A "$dir" | tr '\n' ' ')" = "KX73.DTF KX73SP.DTF " ] || { echo "FAIL left: $(ls -A "$dir")"; exit 1; }
cmp "$sample" "$dir/KX73SP.DTF" || { echo "FAIL KX73SP.DTF is not the loaded bytes"; exit 1; }
echo "ok   saved in a directory of ${#windows} characters"
