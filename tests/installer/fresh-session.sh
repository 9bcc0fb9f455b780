#!/usr/bin/env bash
# Starts the installer tests' session on a new Wine prefix, so every run installs into a machine
# that has never seen the packages; a 32-bit Windows one with win32. Wine presents Windows 7 unless
# told otherwise, which the packages refuse: this machine is Windows 10.
# Usage: fresh-session.sh DIR [win32|win64]
set -eu
dir=$1
export WINE_SESSION_ARCH=${2:-win64}
export WINE_SESSION_WINDOWS=win10
session=$(dirname "$0")/../../scripts/wine/wine-session.sh
"$session" stop "$dir"
rm -rf "$dir"
"$session" start "$dir"
