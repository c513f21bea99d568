#!/usr/bin/env bash
# Builds the editor (default preset) when needed and runs the terminal
# benchmark; arguments go to bench/pty_bench.py (e.g. --runs 21).
set -euo pipefail
cd "$(dirname "$0")/.."
quietly() {
  local out
  out=$("$@" 2>&1) || { printf '%s\n' "$out" >&2; exit 1; }
}
[ -f build/default/build.ninja ] || quietly cmake --preset default
quietly cmake --build --preset default --target kx73cfg
exec python3 bench/pty_bench.py "$@"
