#!/bin/sh
# Builds kx73cfg alone (the `editor` preset: no tests, so CMake, a C++20
# compiler and a build tool are all it needs) and starts it on a scratch copy
# of examples/KX73.DTF, so the sample in the repository is never changed.
# However the editor ends (ESC, Ctrl-C, a signal, a failure), the last line
# names the scratch directory and the editor's exit status.
#
#   scripts/run-sample.sh               build, then edit the scratch copy
#   scripts/run-sample.sh --build-only  build, print the program's path
#
# KX73_SAMPLE_BUILD sets the build directory (build/editor by default).
set -eu
cd "$(dirname "$0")/.."

buildOnly=false
case ${1-} in
  --build-only) buildOnly=true ;;
  '') ;;
  *) echo "usage: scripts/run-sample.sh [--build-only]" >&2; exit 2 ;;
esac

build=${KX73_SAMPLE_BUILD:-build/editor}
log=$(mktemp "${TMPDIR:-/tmp}/kx73-sample-build.XXXXXX")
trap 'rm -f "$log"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Ninja when there is one; else CMake's own default (make). An existing
# build directory keeps the generator it was made with.
if [ ! -f "$build/CMakeCache.txt" ] && [ -z "${CMAKE_GENERATOR-}" ] && command -v ninja >/dev/null 2>&1; then
  CMAKE_GENERATOR=Ninja
  export CMAKE_GENERATOR
fi
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}

echo "Building kx73cfg in $build (the first time takes a minute)..."
if ! { cmake --preset editor -B "$build" && cmake --build "$build" --target kx73cfg --parallel "$jobs"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "run-sample.sh: the build failed (the lines above say why)" >&2
  exit 1
fi
program=$build/kx73cfg
if $buildOnly; then
  echo "$program"
  exit 0
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/kx73-sample.XXXXXX")
cp examples/KX73.DTF "$dir/"

# The editor takes the terminal's signals itself (Ctrl-C, a closed window):
# it restores the terminal and ends by the signal. This shell catches them
# and does nothing, so that it outlives the editor and says where the copy is
# (a caught signal is the default again in the editor; an ignored one would not be).
for s in INT QUIT TERM HUP; do
  trap : "$s"
done
status=0
KX73="$dir" "$program" || status=$?
trap - INT QUIT TERM HUP

if [ "$status" -eq 0 ]; then
  what="saved"
elif [ "$status" -gt 128 ]; then
  what="signal $((status - 128)), nothing saved"
else
  what="see the lines above"
fi
{ echo "kx73cfg ended with status $status ($what)"; echo "the scratch copy is in $dir"; } 2>/dev/null || true
exit "$status"
