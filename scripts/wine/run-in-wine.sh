#!/usr/bin/env bash
# Runs one Windows test program in the test session and prints its output.
# Wine's background processes would hold a pipe open, so the output goes through a file.
set -u
dir=$1
shift
# Without the session Wine would make and use a prefix in the home folder.
if [ ! -f "$dir/session.env" ]; then
  echo "no Wine session in $dir: start it with wine-session.sh start $dir" >&2
  exit 2
fi
# shellcheck disable=SC1090
. "$dir/session.env"
log=$(mktemp "$dir/run.XXXXXX.log")
"$WINE_SESSION_LOADER" "$@" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
# A program that never reached its own first line leaves nothing else to go by.
if [ "$status" -ne 0 ] && [ ! -s "$log" ]; then
  echo "run-in-wine: $1 exited with status $status without writing anything" >&2
fi
rm -f "$log"
exit $status
