#!/usr/bin/env bash
# Makes a release in build/dist/: both architectures' installer packages, a zip of each
# architecture's two programs with the license and the third-party notices, a zip of the Group
# Policy templates, and their SHA-256 checksums. Names carry the project version. The same commit
# gives the same files byte for byte, wherever and whenever it is built: every time in them is
# SOURCE_DATE_EPOCH, the commit's time unless the caller sets it.
#
# Usage: package.sh                       build both architectures for release, write build/dist/
#        package.sh --check-reproducible  make the release of HEAD in two new clones at different
#                                         paths, one after the other, and compare them file by file
#        package.sh --from-builds DIST WIN64 WIN32   package the programs of two existing builds
#        package.sh --compare DIST1 DIST2             compare two releases, naming the first difference
#   --download-url BASE  also write the winget manifest of the release (three files), whose
#                        installers are BASE/<package name>: BASE is the public folder the release's
#                        files will be served from (https://...)
#   --allow-modified   release a tree with uncommitted changes anyway; the release and both
#                      programs then say so (the builds given to --from-builds must be configured
#                      with -DHALVORINE_SPECIAL_BUILD="Built from uncommitted changes to COMMIT")
#
# A release is made in a new folder beside DIST and takes DIST's place only when it is complete and
# verified: a run that fails leaves the earlier release as it was.
#
# Signing with Authenticode (osslsigncode), when HALVORINE_SIGN_PKCS12 names a PKCS#12 file:
#   HALVORINE_SIGN_PASSWORD_FILE   a file holding its password, or - to read it from standard input
#                                  (an empty file or input, or none given, is the empty password)
#   HALVORINE_SIGN_TIMESTAMP_URL   optional: a timestamp server (without one the signing time is
#                                  SOURCE_DATE_EPOCH, and signed releases are reproducible too)
# The certificate must be for code signing and valid now and at the signing time; each signed file
# must verify against the certificate's own chain. The programs are signed before they go into the
# packages and zips, the packages last.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export TZ=UTC LC_ALL=C
umask 022
# Each job of a release is a file of its own in scripts/release/; this file holds the steps.
for job in common tree certificate sign build destination assemble winget compare reproducible; do
  # shellcheck disable=SC1090
  . "$root/scripts/release/$job.sh"
done

allow_modified=0
download_url=""
arguments=()
while [ $# -gt 0 ]; do
  case "$1" in
    --allow-modified) allow_modified=1 ;;
    --download-url)
      [ $# -ge 2 ] || fail "--download-url takes the public address the release's files will be served from."
      download_url=$2
      shift
      ;;
    --download-url=*) download_url=${1#--download-url=} ;;
    *) arguments+=("$1") ;;
  esac
  shift
done
set -- "${arguments[@]+"${arguments[@]}"}"
[ -z "$download_url" ] || check_download_url "$download_url"

# A release installs what is missing first (git among it, which the next line needs); the other
# modes run where that has been done.
case "${1:-}" in
  "" | --check-reproducible) "$root/scripts/install-deps.sh" ;;
esac

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

# Writes the release of the programs in the builds WIN64 and WIN32 to DIST, by way of a new folder
# beside it that takes its place only when complete and verified.
package_builds() {
  local dist win64 win32 out version
  dist=$(absolute "$1")
  win64=$(absolute "$2")
  win32=$(absolute "$3")
  check_destination "$dist" "$win64" "$win32"
  check_tree "$win64" "$win32"
  if [ $signing = 1 ]; then prepare_signing; fi
  assemble_release "$dist" "$win64" "$win32"
  if [ -n "$download_url" ]; then
    write_winget_manifests "$out" "$download_url" "$version"
  else
    echo "no winget manifest: it needs the public address the release's files will be served from (--download-url BASE)"
  fi
  write_checksums "$out" "$dist"
  move_into_place "$out" "$dist"
  echo "release $version in $dist:"
  ls -l "$dist"
  cat "$dist/SHA256SUMS"
}

# The release of this tree: both architectures built for release, then packaged into build/dist/.
release() {
  local builds=("$root/build/release-win64" "$root/build/release-win32") state
  check_destination "$(absolute "$root/build/dist")" "$(absolute "${builds[0]}")" "$(absolute "${builds[1]}")"
  mkdir -p "$root/build"
  check_tree "${builds[@]}"
  state=$tree_modified
  release_build release-win64 toolchain-x86_64-w64-mingw32.cmake
  release_build release-win32 toolchain-i686-w64-mingw32.cmake
  # The build may read an untracked file that an earlier build did not.
  check_tree "${builds[@]}"
  if [ "$tree_modified" != "$state" ]; then
    release_build release-win64 toolchain-x86_64-w64-mingw32.cmake
    release_build release-win32 toolchain-i686-w64-mingw32.cmake
  fi
  package_builds "$root/build/dist" "${builds[@]}"
}

tree_modified=0
case "${1:-}" in
  --check-reproducible) check_reproducible ;;
  --from-builds)
    [ $# = 4 ] || fail "--from-builds takes three folders: DIST WIN64 WIN32"
    package_builds "$2" "$3" "$4"
    ;;
  --compare)
    [ $# = 3 ] || fail "--compare takes two folders: DIST1 DIST2"
    compare_releases "$2" "$3"
    ;;
  "") release ;;
  *)
    sed -n '2,/^set -eu/p' "$0" | sed '$d' >&2
    exit 2
    ;;
esac
