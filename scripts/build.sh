#!/usr/bin/env bash
# Builds the native core with its tests and the two Windows builds, all under build/.
# Usage: build.sh [native|win64|win32|fuzz]...   (default: native win64 win32)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(native win64 win32)

configure_and_build() {
  local dir=$1
  shift
  cmake -S "$root" -B "$root/build/$dir" -DCMAKE_BUILD_TYPE=Release "$@" >"$root/build/$dir.configure.log" 2>&1 ||
    { cat "$root/build/$dir.configure.log"; return 1; }
  cmake --build "$root/build/$dir" -j "$jobs"
}

mkdir -p "$root/build"
for target in "${targets[@]}"; do
  case "$target" in
    native) configure_and_build native ;;
    # Its tests that start the module drive the 32-bit build's module and engines as well.
    win64) configure_and_build win64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake" \
             -DHALVORINE_X86_BUILD="$root/build/win32" ;;
    # Its in-process window and registry tests run as 32-bit programs under emulated 32-bit Wine.
    win32) configure_and_build win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" ;;
    fuzz) configure_and_build fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
            -DHALVORINE_FUZZ=ON -DHALVORINE_TESTS=OFF -DHALVORINE_SANITIZE=OFF ;;
    *) echo "unknown build: $target" >&2; exit 2 ;;
  esac
done
