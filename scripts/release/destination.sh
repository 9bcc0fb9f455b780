# Release: the folders a release may replace, refused before anything is built or moved.
# shellcheck shell=bash

# The file a release holds to say this command made it; with SHA256SUMS listing every other file,
# it is what lets a later run replace the folder.
release_marker=.halvorine-release

# Refuses, before anything is built or moved, a DIST that a release may not replace: anything but
# an absent or empty folder or an earlier release of this command, the source tree and the
# folders around it, and the builds given (BUILDS...) and the folders around them.
check_destination() {
  local dist=$1 tree build listed present other
  shift
  tree=$(realpath -- "$root")
  case "$tree/" in
    "${dist%/}/"*)
      [ "$dist" != "$tree" ] ||
        fail "$dist is the source tree: a release there would replace the working copy; give a folder outside it, such as $root/build/dist."
      fail "$dist holds the source tree $tree: a release there would replace it; give a folder outside it, such as $root/build/dist."
      ;;
  esac
  case "$dist/" in
    "$tree/"*)
      # Inside the tree only where git ignores it (build/), never among the sources.
      git -C "$tree" check-ignore -q --no-index -- "${dist#"$tree"/}" ||
        fail "$dist is inside the source tree $tree, among its sources: give a folder outside it, or one under $root/build/."
      ;;
  esac
  if [ $# = 2 ] && [ "$1" = "$2" ]; then
    fail "the build $1 is given twice: --from-builds takes the 64-bit build, then the 32-bit one."
  fi
  for build in "$@"; do
    [ "$dist" != "$build" ] ||
      fail "$dist is the build $build given on the command line: a release there would replace it; give another folder."
    case "$build/" in
      "${dist%/}/"*) fail "$dist holds the build $build given on the command line: a release there would replace it; give another folder." ;;
    esac
    case "$dist/" in
      "$build/"*) fail "$dist is inside the build $build given on the command line: give a folder outside it." ;;
    esac
  done
  [ -e "$dist" ] || [ -L "$dist" ] || return 0
  [ -d "$dist" ] || fail "$dist is not a folder: a release would replace it; give a folder."
  [ -n "$(ls -A -- "$dist")" ] || return 0
  # An earlier release: the marker, and SHA256SUMS listing exactly the other files, which hold.
  present=$(cd "$dist" && find . -mindepth 1 -printf '%P\n' | sort)
  listed=$( (echo SHA256SUMS; sed -n 's/^[0-9a-f]\{64\}  //p' "$dist/SHA256SUMS" 2>/dev/null) | sort)
  if [ ! -f "$dist/$release_marker" ] || [ ! -f "$dist/SHA256SUMS" ] || [ "$present" != "$listed" ]; then
    other=$(comm -23 <(echo "$present") <(echo "$listed") | head -3 | paste -sd, | sed 's/,/, /g')
    fail "$dist holds files that are not a release made by this command (${other:-no $release_marker or SHA256SUMS}): empty it or give another folder."
  fi
  (cd "$dist" && sha256sum -c --quiet --strict SHA256SUMS >/dev/null 2>&1) ||
    fail "$dist is an earlier release whose files no longer match its SHA256SUMS: it may hold changes of yours, so remove it yourself or give another folder."
}
