#!/usr/bin/env bash
# Starts the installer tests' session on a new Wine prefix, so every run installs into a machine
# that has never seen the packages. Usage: fresh-session.sh DIR
set -eu
dir=$1
session=$(dirname "$0")/../wine/wine-session.sh
"$session" stop "$dir"
rm -rf "$dir"
exec "$session" start "$dir"
