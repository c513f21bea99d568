#!/bin/sh
# Every test of the build: installs what the tests need (on Debian or
# Ubuntu, as root or through sudo without a password; otherwise it names the
# one command to run), then configures, builds and runs the tests of the
# default preset (build/default).
set -eu
cd "$(dirname "$0")/.."
scripts/need-packages.sh --for scripts/test.sh cmake ninja-build g++ libgtest-dev tmux acl libvterm-dev pkg-config
LANG=C.UTF-8 LC_ALL=C.UTF-8
export LANG LC_ALL
exec cmake --workflow --preset default
