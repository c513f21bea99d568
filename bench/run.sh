#!/usr/bin/env bash
# Builds the editor (default preset) when needed and runs the terminal
# benchmark; arguments go to bench/pty_bench.py (e.g. --runs 21).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/default/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default --target kx73cfg >/dev/null
exec python3 bench/pty_bench.py "$@"
