#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the portable core natively
# with sanitizers, its fuzzers, the Windows tests under Wine against both Windows builds (the
# 32-bit one under user-mode emulation where the kernel does not run 32-bit programs itself), and
# the checks of both Windows builds.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --x86 || exit 1
"$root/scripts/build.sh" native win64 win32 fuzz || exit 1

status=0
for build in native fuzz win64 win32; do
  echo "== tests of build/$build"
  # A failure is a failure: nothing runs a second time.
  ctest --test-dir "$root/build/$build" --output-on-failure -j 2 || status=1
done
exit $status
