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
run() {
  "$WINE_SESSION_LOADER" "$@" >"$log" 2>&1 </dev/null
  status=$?
  cat "$log"
}
run "$@"
# Every program run here writes its first line as soon as it starts (a test program its runner's
# banner), so one that failed without a word never reached its own code: Wine, or the emulator
# under it, lost the start, now and then on a loaded machine. It is named and run once more.
if [ "$status" -ne 0 ] && [ ! -s "$log" ]; then
  echo "run-in-wine: $1 exited with status $status without writing anything; running it again" >&2
  run "$@"
fi
rm -f "$log"
exit $status
