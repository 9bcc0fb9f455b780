#!/usr/bin/env bash
# Installs, builds and runs the benchmarks under Wine; prints their figures, for the 64-bit build
# and then for the 32-bit build, which runs under user-mode emulation of 32-bit x86 (qemu) where
# the kernel does not run 32-bit programs itself.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --x86
"$root/scripts/build.sh" win64 win32 >/dev/null
build=$root/build/win64
session=$build/bench-wine
# A screen as large as the largest mode the engine bench shows, so none is cut down to fit.
"$root/scripts/wine/wine-session.sh" start "$session" 96 1920x1200
trap '"$root/scripts/wine/wine-session.sh" stop "$session"; "$root/scripts/wine/wine-session.sh" stop "$build/bench-wine-monitors"; "$root/scripts/wine/wine-session.sh" stop "$build/bench-wine-uhd"' EXIT

# The 64-bit benchmark programs measure either build: the run-mode benchmark reads the programs
# under test from the environment as the tests do, the engine benchmark takes the engine's path:
# the benchmark's build of the engine (bench/UlvoBench.exe), which draws as Ulvo.exe does and also
# takes the benchmark's display reports and writes its stage times.
run_bench() {
  local build_dir=$1
  export HALVORINE_TEST_MODULE=$build_dir/halvorine.scr
  export HALVORINE_TEST_FAKE_ENGINE_DIR=$build_dir/tests/fake_engine
  export HALVORINE_TEST_ENGINE_DIR=$build_dir
  "$root/scripts/wine/run-in-wine.sh" "$session" "$build/bench/run_mode_bench.exe"
  "$root/scripts/wine/run-in-wine.sh" "$session" "$build/bench/engine_bench.exe" 4 \
    "$build_dir/bench/UlvoBench.exe"
}

echo "== 64-bit build"
run_bench "$build"
echo
# A 4K monitor, the most common new one, alone and beside a 2560x1440 one: the scene scaled up
# to far more pixels than any mode draws, held against presenting the same frames alone.
uhd_session=$build/bench-wine-uhd
echo "== 64-bit build on one 3840x2160 screen"
"$root/scripts/wine/wine-session.sh" start "$uhd_session" 96 3840x2160
"$root/scripts/wine/run-in-wine.sh" "$uhd_session" "$build/bench/engine_bench.exe" 4 \
  "$build/bench/UlvoBench.exe"
"$root/scripts/wine/wine-session.sh" stop "$uhd_session"
echo
echo "== 64-bit build on two monitors of Xorg's dummy driver, 3840x2160 and 2560x1440 to its right"
"$root/scripts/wine/wine-session.sh" start "$uhd_session" 96 "3840x2160+0+0*,2560x1440+3840+0"
"$root/scripts/wine/run-in-wine.sh" "$uhd_session" "$build/bench/engine_bench.exe" 4 \
  "$build/bench/UlvoBench.exe"
"$root/scripts/wine/wine-session.sh" stop "$uhd_session"
echo
echo "== 64-bit build on two monitors of Xorg's dummy driver, before and after 20 monitor changes"
monitors_session=$build/bench-wine-monitors
"$root/scripts/wine/wine-session.sh" start "$monitors_session" 96 "1280x1024+0+0*,1024x768-1024+0"
"$root/scripts/wine/run-in-wine.sh" "$monitors_session" "$build/bench/engine_bench.exe" 4 \
  "$build/bench/UlvoBench.exe" monitors
"$root/scripts/wine/wine-session.sh" stop "$monitors_session"
echo
# Said as it is: a kernel that runs 32-bit x86 programs itself needs no emulation.
# shellcheck source=/dev/null
if (. "$root/scripts/install-x86-emulation.sh" && kernel_runs_x86); then
  echo "== 32-bit build, run by the kernel itself (no emulation)"
else
  echo "== 32-bit build, measured under user-mode emulation (qemu-i386 running 32-bit Wine);"
  echo "   emulation adds processor time and delay of its own: expect these above a real 32-bit run"
fi
run_bench "$root/build/win32"
