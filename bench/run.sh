#!/usr/bin/env bash
# Builds the editor twice when needed (the default preset and the fully
# static release-static one) and runs the terminal benchmark on both, beside
# the floor built both ways and nano; arguments go to bench/pty_bench.py
# (e.g. --runs 41, --realtime on a busy machine).
set -euo pipefail
cd "$(dirname "$0")/.."
quietly() {
  local out
  out=$("$@" 2>&1) || { printf '%s\n' "$out" >&2; exit 1; }
}
for preset in default release-static; do
  [ -f "build/$preset/build.ninja" ] || quietly cmake --preset "$preset"
  quietly cmake --build --preset "$preset" --target kx73cfg
done
exec python3 bench/pty_bench.py --also static=build/release-static/kx73cfg --static-floor "$@"
