#!/usr/bin/env bash
# Runs one Windows test program in the test session and prints its output.
# Wine's background processes would hold a pipe open, so the output goes through a file.
set -u
dir=$1
shift
# shellcheck disable=SC1090
. "$dir/session.env"
log=$(mktemp "$dir/run.XXXXXX.log")
/usr/lib/wine/wine64 "$@" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
rm -f "$log"
exit $status
