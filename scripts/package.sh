#!/usr/bin/env bash
# Makes a release in build/dist/: both architectures' installer packages, a zip of each
# architecture's two programs with the license, and their SHA-256 checksums. Names carry the
# project version. The same commit gives the same files byte for byte, wherever and whenever it is
# built: every time in them is SOURCE_DATE_EPOCH, the commit's time unless the caller sets it.
#
# Usage: package.sh                       build both architectures for release, write build/dist/
#        package.sh --check-reproducible  make the release of HEAD in two new clones at different
#                                         paths, one after the other, and compare them file by file
#        package.sh --from-builds DIST WIN64 WIN32   package the programs of two existing builds
#        package.sh --compare DIST1 DIST2             compare two releases, naming the first difference
#
# Signing with Authenticode (osslsigncode), when HALVORINE_SIGN_PKCS12 names a PKCS#12 file:
#   HALVORINE_SIGN_PASSWORD_FILE   a file holding its password, or - to read it from standard input
#   HALVORINE_SIGN_TIMESTAMP_URL   optional: a timestamp server (without one the signing time is
#                                  SOURCE_DATE_EPOCH, and signed releases are reproducible too)
# The programs are signed before they go into the packages and zips, the packages last.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export TZ=UTC LC_ALL=C
umask 022

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

# The password goes to osslsigncode in a private file, never on a command line.
secrets=""
cleanup() { if [ -n "$secrets" ]; then rm -rf "$secrets"; fi; }
trap cleanup EXIT
read_signing_password() {
  secrets=$(mktemp -d)
  chmod 700 "$secrets"
  case "${HALVORINE_SIGN_PASSWORD_FILE:-}" in
    -) cat >"$secrets/password" ;;
    "") : >"$secrets/password" ;;
    *) cp "$HALVORINE_SIGN_PASSWORD_FILE" "$secrets/password" ;;
  esac
}

# Signs FILE in place.
sign() {
  local file=$1 when=()
  if [ -n "${HALVORINE_SIGN_TIMESTAMP_URL:-}" ]; then
    when=(-ts "$HALVORINE_SIGN_TIMESTAMP_URL")
  else
    when=(-time "$SOURCE_DATE_EPOCH")
  fi
  osslsigncode sign -pkcs12 "$HALVORINE_SIGN_PKCS12" -readpass "$secrets/password" -h sha256 \
    -n "Halvorine Screensaver" "${when[@]}" -in "$file" -out "$file.signed" >/dev/null
  mv "$file.signed" "$file"
}

# Writes the release of the programs in the builds WIN64 and WIN32 to DIST.
package_builds() {
  local dist=$1 win64=$2 win32=$3 build version arch name work
  rm -rf "$dist"
  mkdir -p "$dist"
  if [ -n "${HALVORINE_SIGN_PKCS12:-}" ]; then read_signing_password; fi
  work=$(mktemp -d)
  for build in "$win64" "$win32"; do
    # version, arch and name of this build's package, written by CMake
    # shellcheck disable=SC1090,SC1091
    . "$build/installer/release.env"
    mkdir "$work/$arch"
    cp "$build/halvorine.scr" "$build/Ulvo.exe" "$root/LICENSE" "$work/$arch/"
    if [ -n "${HALVORINE_SIGN_PKCS12:-}" ]; then
      sign "$work/$arch/halvorine.scr"
      sign "$work/$arch/Ulvo.exe"
    fi
    bash "$root/installer/make-package.sh" "$arch" "$version" "$work/$arch/halvorine.scr" \
      "$work/$arch/Ulvo.exe" "$dist/$name.msi"
    if [ -n "${HALVORINE_SIGN_PKCS12:-}" ]; then
      sign "$dist/$name.msi"
    fi
    chmod 644 "$work/$arch"/*
    touch -d "@$SOURCE_DATE_EPOCH" "$work/$arch"/*
    # Entries in a fixed order, no extra fields (owners, other times).
    (cd "$work/$arch" && zip -q -X "$dist/$name.zip" LICENSE Ulvo.exe halvorine.scr)
  done
  rm -rf "$work"
  if [ -z "${HALVORINE_SIGN_PKCS12:-}" ]; then
    cat >"$dist/UNSIGNED.txt" <<TEXT
This release of Halvorine Screensaver $version is not signed: Windows warns that its maker is
unknown. Check each file against SHA256SUMS before you open it.
TEXT
    echo "this release is UNSIGNED (no HALVORINE_SIGN_PKCS12 given)"
  fi
  (cd "$dist" && sha256sum -- *.msi *.zip >SHA256SUMS)
  echo "release $version in $dist:"
  ls -l "$dist"
  cat "$dist/SHA256SUMS"
}

# Names the first difference between the releases A and B, down to the file inside a package or zip.
compare_releases() {
  local a=$1 b=$2 file
  local names
  # The checksums last, so that the file they differ for is named.
  names=$( (cd "$a" && find . -type f -printf '%P\n'; cd "$b" && find . -type f -printf '%P\n') |
    sort -u | sed '/^SHA256SUMS$/d')
  [ -f "$a/SHA256SUMS" ] || [ -f "$b/SHA256SUMS" ] && names="$names SHA256SUMS"
  for file in $names; do
    if [ ! -f "$a/$file" ] || [ ! -f "$b/$file" ]; then
      echo "DIFFERENT: $file is in only one of $a and $b"
      return 1
    fi
    if ! cmp -s "$a/$file" "$b/$file"; then
      echo "DIFFERENT: $file: $(cmp "$a/$file" "$b/$file" 2>&1 | head -1)"
      explain_difference "$a/$file" "$b/$file" || true
      return 1
    fi
  done
  echo "identical releases: $a and $b ($(echo "$names" | wc -w) files)"
}

explain_difference() {
  local a=$1 b=$2 tmp member table
  tmp=$(mktemp -d)
  case "$a" in
    *.zip)
      mkdir "$tmp/a" "$tmp/b"
      (cd "$tmp/a" && unzip -q "$a") && (cd "$tmp/b" && unzip -q "$b")
      for member in $(cd "$tmp/a" && ls); do
        cmp -s "$tmp/a/$member" "$tmp/b/$member" || echo "  first different member: $member"
      done
      ;;
    *.msi)
      for table in $(msiinfo tables "$a"); do
        if ! cmp -s <(msiinfo export "$a" "$table") <(msiinfo export "$b" "$table"); then
          echo "  different table: $table"
        fi
      done
      (cd "$tmp" && mkdir a b && msiinfo extract "$a" halvorine.cab >a/cab && msiinfo extract "$b" halvorine.cab >b/cab &&
        { cmp -s a/cab b/cab || echo "  different cabinet (programs or their times)"; })
      ;;
  esac
  rm -rf "$tmp"
}

# Builds HEAD twice, in two new clones at different paths, at different times.
check_reproducible() {
  local base commit n
  commit=$(git -C "$root" rev-parse HEAD)
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "note: uncommitted changes are not part of the check, which builds $commit"
  fi
  base=$(mktemp -d "${TMPDIR:-/tmp}/halvorine-reproducible.XXXXXX")
  local clones=("$base/1" "$base/second/clone/at/another/depth")
  for n in 0 1; do
    mkdir -p "$(dirname "${clones[$n]}")"
    git clone -q --no-checkout "$root" "${clones[$n]}"
    git -C "${clones[$n]}" checkout -q "$commit"
    echo "== build $((n + 1)) of $commit in ${clones[$n]} (log: $base/build$((n + 1)).log)"
    if ! (cd "${clones[$n]}" && unset SOURCE_DATE_EPOCH && bash scripts/package.sh) >"$base/build$((n + 1)).log" 2>&1; then
      tail -30 "$base/build$((n + 1)).log"
      echo "build $((n + 1)) failed; everything is in $base"
      return 1
    fi
  done
  if compare_releases "${clones[0]}/build/dist" "${clones[1]}/build/dist"; then
    for n in 0 1; do
      echo "SHA256SUMS of build $((n + 1)):"
      cat "${clones[$n]}/build/dist/SHA256SUMS"
    done
    rm -rf "$base"
  else
    echo "both builds are kept in $base"
    return 1
  fi
}

# Configures and builds one architecture for release, without the tests.
release_build() {
  local dir=$1 toolchain=$2
  cmake -S "$root" -B "$root/build/$dir" -DCMAKE_BUILD_TYPE=Release -DHALVORINE_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" >"$root/build/$dir.configure.log" 2>&1 ||
    { cat "$root/build/$dir.configure.log"; return 1; }
  cmake --build "$root/build/$dir" -j "$(nproc 2>/dev/null || echo 2)" --target halvorine ulvo
}

case "${1:-}" in
  --check-reproducible) check_reproducible ;;
  --from-builds) package_builds "$2" "$3" "$4" ;;
  --compare) compare_releases "$2" "$3" ;;
  "")
    "$root/scripts/install-deps.sh"
    mkdir -p "$root/build"
    release_build release-win64 toolchain-x86_64-w64-mingw32.cmake
    release_build release-win32 toolchain-i686-w64-mingw32.cmake
    package_builds "$root/build/dist" "$root/build/release-win64" "$root/build/release-win32"
    ;;
  *)
    sed -n '2,/^set -eu/p' "$0" | sed '$d' >&2
    exit 2
    ;;
esac
