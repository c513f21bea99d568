#!/bin/sh
# Builds what scripts/run-sample.sh builds with everything the tests use out
# of sight (GoogleTest, libvterm, pkg-config, and Ninja, so that CMake's
# default generator builds it) and checks that the editor comes out of it
# and starts. The packages are hidden in a mount namespace of this script's
# own (unshare), so nothing changes for anyone else on the machine; where no
# namespace can be had, only pkg-config's search path points nowhere.
set -eu
cd "$(dirname "$0")/.."

hidden='/usr/include/gtest /usr/include/gmock /usr/local/include/gtest /usr/src/googletest /usr/src/gtest
/usr/lib/*/cmake/GTest /usr/lib/cmake/GTest /usr/lib/*/libgtest* /usr/lib/*/libgmock*
/usr/include/vterm.h /usr/include/vterm_keycodes.h /usr/lib/*/libvterm*
/usr/lib/*/pkgconfig /usr/lib/pkgconfig /usr/share/pkgconfig /usr/bin/pkg-config /usr/bin/pkgconf /usr/bin/ninja'

if [ "${1-}" = --hidden ]; then
  # Inside the namespace: an empty directory over each directory, /dev/null
  # over each file (no longer an executable, a header or a library).
  scratch=$2
  for path in $hidden; do
    if [ -d "$path" ]; then
      mount --bind "$scratch/empty" "$path"
    elif [ -e "$path" ]; then
      mount --bind /dev/null "$path"
    fi
  done
  for tool in ninja pkg-config pkgconf; do
    if command -v "$tool" >/dev/null 2>&1; then
      echo "check-editor-build.sh: $tool is still there" >&2
      exit 1
    fi
  done
  for header in /usr/include/gtest/gtest.h /usr/include/vterm.h; do
    if [ -s "$header" ]; then
      echo "check-editor-build.sh: $header is still there" >&2
      exit 1
    fi
  done
  exec env PKG_CONFIG_LIBDIR="$scratch/empty" PKG_CONFIG_PATH= KX73_SAMPLE_BUILD="$scratch/build" \
    CMAKE_GENERATOR= scripts/run-sample.sh --build-only
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kx73-editor-build.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/empty"
if unshare -rm true 2>/dev/null; then
  echo "Building the editor as scripts/run-sample.sh does, with GoogleTest, libvterm, pkg-config and Ninja hidden"
  unshare -rm sh "$0" --hidden "$scratch"
else
  echo "Building the editor as scripts/run-sample.sh does, pkg-config pointing nowhere (no mount namespace here to hide more)"
  PKG_CONFIG_LIBDIR="$scratch/empty" PKG_CONFIG_PATH= KX73_SAMPLE_BUILD="$scratch/build" scripts/run-sample.sh --build-only
fi

program=$scratch/build/kx73cfg
version=$("$program" --version)
case $version in
  *kx73cfg*) ;;
  *) echo "check-editor-build.sh: $program --version said: $version" >&2; exit 1 ;;
esac
if [ -e "$scratch/build/tests" ]; then
  echo "check-editor-build.sh: the editor's build configured the tests" >&2
  exit 1
fi
echo "check-editor-build.sh: the editor alone builds and starts ($version)"
