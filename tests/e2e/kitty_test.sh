#!/usr/bin/env bash
# The editor in a real kitty under an X server of its own (Xvfb, software
# GL), keys typed with xdotool as a keyboard types them, the screen read
# through kitty's remote control, the saved bytes compared.
#
#   kitty_test.sh EDITOR PROBE SAMPLE
#
# Each run starts a fresh kitty on a scratch copy of SAMPLE (a KX73.DTF):
#   esc        Right (page 1's first colour 7 -> 1), then ESC and x at once.
#              With ESCDELAY at 10 s, ESC x outside the kitty keyboard
#              protocol is Alt+x and ends nothing; only an editor that asked,
#              got the answer and pushed the mode ends at ESC, saving.
#   ctrl-c     Right, then Ctrl-C: status 130, nothing written.
#   ctrl-quit  Right, then Ctrl-\: status 131 (SIGQUIT), nothing written.
# After each, in the same kitty, PROBE asks for the protocol's flags on the
# main and the alternate screen: both must be 0 (the mode was popped), and
# the tty's modes must be as before the editor.
#
# Exits 77 (skipped) with the reason when kitty, Xvfb or xdotool is missing
# or kitty finds no usable OpenGL. Only kitty's own start is retried.
set -u

editor=$1
probe=$2
sample=$3
wait_seconds=30

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

for tool in kitty Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kx73-kitty.XXXXXX") || fail "no scratch directory"
xvfb_pid=
kitty_pid=
stop_kitty() {
  if [ -n "$kitty_pid" ]; then
    kill "$kitty_pid" 2>/dev/null
    wait "$kitty_pid" 2>/dev/null
    kitty_pid=
  fi
}
cleanup() {
  stop_kitty
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Runs the command until it succeeds, for at most `wait_seconds`.
wait_for() {
  local deadline=$((SECONDS + wait_seconds))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

# An X server on the first free display, so that parallel runs never meet.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for test -s "$work/display" || skip "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
export LIBGL_ALWAYS_SOFTWARE=1
# kitty keeps its caches and any configuration out of the user's home.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

remote() { kitty @ --to "unix:$run/sock" "$@"; }
screen() { remote get-text 2>/dev/null; }
shows() { screen | grep -qF -- "$1"; }

# Starts kitty on run.sh in $run; retried, as a start under a loaded
# machine may fail on its own.
start_kitty() {
  local attempt
  for attempt in 1 2 3; do
    rm -f "$run/sock"
    kitty --config NONE -o allow_remote_control=yes --listen-on "unix:$run/sock" \
      -o initial_window_width=100c -o initial_window_height=30c -o remember_window_size=no \
      --class kx73test sh "$run/run.sh" >"$run/kitty.log" 2>&1 &
    kitty_pid=$!
    if wait_for remote ls >/dev/null 2>&1; then
      return 0
    fi
    stop_kitty
    if grep -qiE 'opengl|glx|glfw' "$run/kitty.log"; then
      skip "kitty finds no usable OpenGL: $(grep -iE -m 1 'opengl|glx|glfw' "$run/kitty.log")"
    fi
    rm -rf "$run/settings/KX73SP.DTF" "$run/status"
  done
  fail "kitty did not start three times; its last words: $(tail -n 5 "$run/kitty.log")"
}

# One run: NAME, the keys that end the editor, then what must come of it.
scenario() {
  name=$1
  shift
  run="$work/$name"
  mkdir -p "$run/settings"
  cp "$sample" "$run/settings/KX73.DTF"
  cat >"$run/run.sh" <<EOF
ulimit -c 0
before=\$(stty -g)
ESCDELAY=10000 KX73='$run/settings' '$editor' 2>'$run/stderr'
echo \$? >'$run/status'
[ "\$(stty -g)" = "\$before" ] && echo same >'$run/stty' || echo changed >'$run/stty'
'$probe' '$run/probe.tmp' && mv '$run/probe.tmp' '$run/probe'
exec sleep 600
EOF
  start_kitty
  window=$(xdotool search --sync --class kx73test | head -n 1)
  [ -n "$window" ] || fail "$name: no kitty window"
  xdotool windowfocus --sync "$window"
  wait_for shows "【環境設定画面（１）】" || fail "$name: page 1 never showed:
$(screen)"
  # An edit that shows: the answer to the query came before it, so the
  # mode is on once the edit is drawn.
  xdotool key Right
  wait_for shows "→ アナウンサー         １" || fail "$name: Right did not step the colour:
$(screen)"
  xdotool key --delay 30 "$@"
  wait_for test -s "$run/probe" || fail "$name: the editor did not end at $*:
$(screen)
$(cat "$run/stderr")"
}

# The probe's answer: flags 0 on both screens.
expect_popped() {
  local found
  found=$(cat "$run/probe")
  [ "$found" = "main 0
alternate 0" ] || fail "$name: the kitty keyboard mode was left set ($found)"
  [ "$(cat "$run/stty")" = same ] || fail "$name: the tty's modes were not restored"
}
expect_status() {
  [ "$(cat "$run/status")" = "$1" ] || fail "$name: status $(cat "$run/status"), not $1; stderr: $(cat "$run/stderr")"
}
expect_nothing_written() {
  [ ! -e "$run/settings/KX73SP.DTF" ] || fail "$name: KX73SP.DTF was written"
  cmp -s "$sample" "$run/settings/KX73.DTF" || fail "$name: KX73.DTF changed"
}

[ "$(LC_ALL=C sed -n '2s/,.*//p' "$sample")" = 7 ] || fail "the sample's first colour is no longer 7: the expected bytes below need it"
scenario esc Escape x
expect_status 0
# Line 2 begins with the first colour: 7 stepped to 1; nothing else differs.
LC_ALL=C sed '2s/^7,/1,/' "$sample" >"$work/expected"
cmp "$work/expected" "$run/settings/KX73SP.DTF" || fail "esc: the saved bytes differ from the sample with colour 1"
cmp -s "$sample" "$run/settings/KX73.DTF" || fail "esc: KX73.DTF changed"
wait_for shows "kx73cfg: saved /" || fail "esc: no saved line:
$(screen)"
expect_popped
stop_kitty

scenario ctrl-c ctrl+c
expect_status 130
expect_nothing_written
expect_popped
stop_kitty

scenario ctrl-quit ctrl+backslash
expect_status 131
expect_nothing_written
expect_popped
stop_kitty

echo "kitty $(kitty --version | cut -d' ' -f2): ESC at once with the save, Ctrl-C and Ctrl-\\ as their signals, the mode popped each time"
