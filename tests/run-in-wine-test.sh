#!/usr/bin/env bash
# run-in-wine.sh runs a program once more only when it failed without writing a word, and gives
# back the status and output of the run that counts.
# Usage: run-in-wine-test.sh RUN_IN_WINE
set -u
run_in_wine=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Stands in for Wine: its Nth run does the Nth of the comma-separated steps, each
# silent:STATUS or say:STATUS (writes a line, then ends with STATUS).
cat >"$dir/fake-loader" <<'LOADER'
#!/usr/bin/env bash
runs=$1 steps=$2
echo run >>"$runs"
n=$(wc -l <"$runs")
step=$(cut -d, -f"$n" <<<"$steps")
[ "${step%%:*}" = say ] && echo "output of run $n"
exit "${step#*:}"
LOADER
chmod +x "$dir/fake-loader"
echo "export WINE_SESSION_LOADER=$dir/fake-loader" >"$dir/session.env"

fail=0
# steps | runs expected | status expected | output expected
while IFS='|' read -r steps runs status output; do
  rm -f "$dir/runs"
  got_output=$("$run_in_wine" "$dir" "$dir/runs" "$steps" 2>/dev/null)
  got_status=$?
  got_runs=$(wc -l <"$dir/runs")
  if [ "$got_runs" != "$runs" ] || [ "$got_status" != "$status" ] || [ "$got_output" != "$output" ]; then
    echo "steps $steps: $got_runs runs, status $got_status, output '$got_output';" \
      "expected $runs, $status, '$output'"
    fail=1
  fi
done <<'CASES'
say:0|1|0|output of run 1
say:3|1|3|output of run 1
silent:0|1|0|
silent:5,say:0|2|0|output of run 2
silent:5,say:1|2|1|output of run 2
silent:5,silent:7|2|7|
CASES
# A lost start is named.
rm -f "$dir/runs"
message=$("$run_in_wine" "$dir" "$dir/runs" silent:5,say:0 2>&1 >/dev/null)
grep -q "exited with status 5 without writing anything; running it again" <<<"$message" ||
  { echo "no word of the run again: '$message'"; fail=1; }
exit $fail
