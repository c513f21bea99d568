# shellcheck shell=bash disable=SC2154  # socket and work come from the sourcing script
# Programs run in tmux panes of 80 x 24 and typed into, for the scripts
# that drive an editor under wine on a console (wine gives a program one
# only on a terminal). Sourced; the sourcing script sets `socket` (its own
# tmux server, -L) and `work` (a scratch directory for the panes' status
# and stderr files), and defines `fail`.

# A tmux server of the script's own with one idle window; its panes are
# 80 x 24 whatever the machine's default. It and $work go when the script
# ends (KX73_KEEP=1 keeps $work, to look at).
panes_open() {
  trap 'panes_close; [ -n "${KX73_KEEP:-}" ] || rm -rf "$work"' EXIT
  tmux -L "$socket" new-session -d -x 80 -y 24 -s keys "sleep 600"
  tmux -L "$socket" set-option -g default-size 80x24 >/dev/null 2>&1 || true
}

panes_close() { tmux -L "$socket" kill-server 2>/dev/null || true; }

# Starts window NAME running COMMAND... in directory DIR; its stderr goes to
# $work/NAME.err and its status to $work/NAME.status. The window stays a
# while after, so that its last screen can still be read.
pane_start() {
  local name=$1 dir=$2
  shift 2
  # tmux runs several arguments as they are, without a shell to quote for.
  tmux -L "$socket" new-window -d -n "$name" bash -c \
    'cd "$1" && "${@:3}" 2>"$2.err"; echo $? >"$2.status"; sleep 60' pane "$dir" "$work/$name" "$@"
}

# Waits until the pane of window $2 shows `text` $1 (a fixed string), at
# most 30 s.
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

# Types tmux keys $2... into window $1, then lets the console take them.
keys() { tmux -L "$socket" send-keys -t "$1" "${@:2}"; sleep 0.3; }

# The edit the scripts type once page 2 is up: into its first field (the
# directory of the basic message set, "C:\KX73\MSG\", caret at its end)
# ASCII, Japanese and half-width katakana, one Backspace, then ESC, which
# saves.
edit_keys() {
  keys "$1" -l 'Ab1'
  keys "$1" -l 'あ漢'
  keys "$1" -l 'ｶﾀ'
  keys "$1" BSpace
  keys "$1" Escape
}

# Prints the file SAMPLE as the edit above saves it: the field holds
# Ab1あ漢ｶ (in Shift-JIS) and gets its "\" back on leaving; every other
# byte is the sample's, which loads and saves unchanged.
edited_sample() {
  LC_ALL=C sed 's/^"C:\\KX73\\MSG\\",/"C:\\KX73\\MSG\\Ab1\x82\xa0\x8a\xbf\xb6\\",/' "$1"
}
