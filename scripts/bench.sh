#!/usr/bin/env bash
# Installs, builds and runs the benchmarks under Wine; prints their figures.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" win64 >/dev/null
build=$root/build/win64
session=$build/bench-wine
# A screen as large as the largest mode the engine bench shows, so none is cut down to fit.
"$root/tests/wine/wine-session.sh" start "$session" 96 1920x1200
trap '"$root/tests/wine/wine-session.sh" stop "$session"' EXIT
for bench in "$build/bench/run_mode_bench.exe" "$build/bench/engine_bench.exe" "$build/engine/engine_bench.exe"; do
  [ -f "$bench" ] || continue
  "$root/tests/wine/run-in-wine.sh" "$session" "$bench"
done
