#!/bin/sh
# Makes sure the Debian or Ubuntu packages named are installed: installs the
# missing ones with apt-get as root, or through sudo when it needs no
# password; otherwise stops at once and names the one command to run.
# Elsewhere (no dpkg) it says so and leaves the check to the build.
#
#   scripts/need-packages.sh [--for COMMAND] PACKAGE...
#
# COMMAND is what to start again once they are installed.
set -eu

again="this again"
if [ "${1-}" = --for ]; then
  again="$2 again"
  shift 2
fi

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "need-packages.sh: not a Debian or Ubuntu system; make sure these are installed: $*" >&2
  exit 0
fi

missing=
for pkg in "$@"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as=
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as="sudo -n"
else
  echo "These packages are missing:$missing" >&2
  echo "Install them with this command, then run $again:" >&2
  echo "    sudo apt-get install$missing" >&2
  exit 1
fi
echo "Installing:$missing"
# $as is empty or "sudo -n": split on purpose.
# shellcheck disable=SC2086
$as env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$as env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
