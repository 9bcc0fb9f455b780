#!/usr/bin/env bash
# Makes a release in build/dist/: both architectures' installer packages, a zip of each
# architecture's two programs, and their SHA-256 checksums. Names carry the project version.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" win64 win32

dist=$root/build/dist
rm -rf "$dist"
mkdir -p "$dist"
for build in win64 win32; do
  # version, arch and name of this build's package, written by CMake
  # shellcheck disable=SC1090
  . "$root/build/$build/installer/release.env"
  cp "$root/build/$build/installer/$name.msi" "$dist/"
  staging=$root/build/$build/release-zip
  rm -rf "$staging"
  mkdir -p "$staging"
  cp "$root/build/$build/halvorine.scr" "$root/build/$build/Ulvo.exe" "$staging/"
  (cd "$staging" && zip -q -X -j "$dist/$name.zip" halvorine.scr Ulvo.exe)
  rm -rf "$staging"
done
(cd "$dist" && sha256sum -- *.msi *.zip >SHA256SUMS)
echo "release $version in $dist:"
ls -l "$dist"
cat "$dist/SHA256SUMS"
