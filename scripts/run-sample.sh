#!/bin/sh
# Builds kx73cfg and starts it on a scratch copy of examples/KX73.DTF, so the
# sample in the repository is never changed. The edited copy is kept and its
# place printed at the end.
set -eu
cd "$(dirname "$0")/.."
echo "Building kx73cfg (build/default; the first time takes a minute)..."
cmake --preset default >/dev/null
cmake --build --preset default --target kx73cfg >/dev/null
dir=$(mktemp -d "${TMPDIR:-/tmp}/kx73-sample.XXXXXX")
cp examples/KX73.DTF "$dir/"
status=0
KX73="$dir" build/default/kx73cfg || status=$?
echo "kx73cfg ended with status $status; the settings are in $dir"
exit "$status"
