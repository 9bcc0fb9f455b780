# Release: the release build of one architecture, without the tests.
# shellcheck shell=bash

# Configures and builds one architecture for release, without the tests; a release from a changed
# tree says so in both programs' version information.
release_build() {
  local dir=$1 toolchain=$2 special=""
  [ "$tree_modified" = 0 ] || special=$(special_build_text)
  cmake -S "$root" -B "$root/build/$dir" -DCMAKE_BUILD_TYPE=Release -DHALVORINE_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" -DHALVORINE_SPECIAL_BUILD="$special" \
    >"$root/build/$dir.configure.log" 2>&1 ||
    { cat "$root/build/$dir.configure.log"; fail "configuring $root/build/$dir failed (log: $root/build/$dir.configure.log)"; }
  cmake --build "$root/build/$dir" -j "$(nproc 2>/dev/null || echo 2)" --target halvorine ulvo ||
    fail "building $root/build/$dir failed"
}
