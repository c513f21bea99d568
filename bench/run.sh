#!/usr/bin/env bash
# Builds the editor twice when needed, as the README's Installing section
# builds it (build/user: cmake -S . -B build/user -DKX73_TESTS=OFF) and with
# the release-static preset, and runs the terminal benchmark on both, beside
# the floor built both ways and nano; arguments go to bench/pty_bench.py
# (e.g. --runs 41, --realtime on a busy machine).
set -euo pipefail
cd "$(dirname "$0")/.."
quietly() {
  local out
  out=$("$@" 2>&1) || { printf '%s\n' "$out" >&2; exit 1; }
}
[ -f build/user/CMakeCache.txt ] || quietly cmake -S . -B build/user -DKX73_TESTS=OFF
quietly cmake --build build/user --target kx73cfg
[ -f build/release-static/build.ninja ] || quietly cmake --preset release-static
quietly cmake --build --preset release-static --target kx73cfg
exec python3 bench/pty_bench.py --program build/user/kx73cfg --also static=build/release-static/kx73cfg \
  --static-floor "$@"
