# Release: assembling the packages, zips and texts of a release, and moving it into place.
# shellcheck shell=bash

# Reads release.env of the build BUILD (version, arch, name, special_build), naming the file to
# fix when it is missing or does not fit the tree.
read_build() {
  local build=$1
  special_build=""
  compiler=""
  [ -f "$build/installer/release.env" ] ||
    fail "$build/installer/release.env is missing: $build is not a configured Windows build of this project (scripts/build.sh win64 or win32)."
  # shellcheck disable=SC1090,SC1091
  . "$build/installer/release.env"
  [ -n "$compiler" ] ||
    fail "$build/installer/release.env names no compiler: configure $build again (cmake $build)."
  local program
  for program in halvorine.scr Ulvo.exe; do
    [ -f "$build/$program" ] || fail "$build/$program is missing: build it first (cmake --build $build)."
  done
  if [ "$tree_modified" = 1 ] && [ "$special_build" != "$(special_build_text)" ]; then
    fail "the programs of $build do not say they are built from uncommitted changes to this commit: configure it with -DHALVORINE_SPECIAL_BUILD=\"$(special_build_text)\" and build it again (see $build/CMakeCache.txt)."
  fi
  if [ "$tree_modified" = 0 ] && [ -n "$special_build" ]; then
    fail "the programs of $build say \"$special_build\" but the tree has no uncommitted changes: configure it with -DHALVORINE_SPECIAL_BUILD= and build it again (see $build/CMakeCache.txt)."
  fi
}

# Makes the release of the programs in the builds WIN64 and WIN32 in a new folder beside DIST and
# sets out to it and version to the release's version; its checksums come last.
assemble_release() {
  local dist=$1 win64=$2 win32=$3 build arch name compiler stage work
  mkdir -p "$(dirname "$dist")" || fail "cannot make the folder $(dirname "$dist")"
  make_temporary stage "$(dirname "$dist")/.$(basename "$dist").new.XXXXXX"
  out=$stage/release
  work=$stage/work
  mkdir "$out" "$work"
  for build in "$win64" "$win32"; do
    read_build "$build"
    mkdir "$work/$arch"
    cp "$build/halvorine.scr" "$build/Ulvo.exe" "$root/LICENSE" "$work/$arch/"
    bash "$root/installer/third-party-notices.sh" "$compiler" "$work/$arch/THIRD-PARTY-NOTICES.txt" ||
      fail "writing the notices of the runtime linked into the programs of $build failed (installer/third-party-notices.sh)."
    if [ $signing = 1 ]; then
      sign "$work/$arch/halvorine.scr" "halvorine.scr of $build"
      sign "$work/$arch/Ulvo.exe" "Ulvo.exe of $build"
    fi
    bash "$root/installer/make-package.sh" "$arch" "$version" "$work/$arch/halvorine.scr" \
      "$work/$arch/Ulvo.exe" "$out/$name.msi" "$work/$arch/THIRD-PARTY-NOTICES.txt" ||
      fail "making the $arch package from the programs of $build failed (installer/make-package.sh)."
    if [ $signing = 1 ]; then
      sign "$out/$name.msi" "the $arch package $name.msi"
    fi
    chmod 644 "$work/$arch"/*
    touch -d "@$SOURCE_DATE_EPOCH" "$work/$arch"/*
    # Entries in a fixed order, no extra fields (owners, other times).
    (cd "$work/$arch" && zip -q -X "$out/$name.zip" LICENSE THIRD-PARTY-NOTICES.txt Ulvo.exe halvorine.scr)
  done
  policy_templates "$work/policy" "$out/halvorine-screensaver-$version-policy-templates.zip"
  if [ $signing = 0 ]; then
    cat >"$out/UNSIGNED.txt" <<TEXT
This release of Halvorine Screensaver $version is not signed: Windows warns that its maker is
unknown. Check each file against SHA256SUMS before you open it.
TEXT
    echo "this release is UNSIGNED (no HALVORINE_SIGN_PKCS12 given)"
  fi
  if [ "$tree_modified" = 1 ]; then
    {
      echo "This release of Halvorine Screensaver $version is not the commit it names: it was made"
      echo "from $(git -C "$root" rev-parse HEAD) with these uncommitted changes (git status --short):"
      indent "$tree_change_list"
      echo "Both programs say so in their version information (\"$(special_build_text)\")."
    } >"$out/MODIFIED.txt"
    echo "this release is MODIFIED: made from uncommitted changes to $(git -C "$root" rev-parse --short=12 HEAD):"
    indent "$tree_change_list"
  fi
  cat >"$out/$release_marker" <<TEXT
A release of Halvorine Screensaver made by scripts/package.sh, which replaces this folder only while
SHA256SUMS lists exactly the files in it and they match.
TEXT
}

# Writes SHA256SUMS into the new release OUT (beside DIST): every other file's checksum.
write_checksums() {
  local out=$1 dist=$2
  (cd "$out" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\0' | sort -z |
    xargs -0 sha256sum -- >SHA256SUMS && sha256sum -c --quiet SHA256SUMS) ||
    fail "the checksums of the new release do not hold (beside $dist)"
}

# Puts the new release OUT in the place of DIST: the earlier release goes aside first and is
# removed with the other temporaries.
move_into_place() {
  local out=$1 dist=$2 earlier
  # No signal may end the run between the two moves, when neither release is in place.
  trap '' HUP INT TERM
  if [ -e "$dist" ]; then
    make_temporary earlier "$(dirname "$dist")/.$(basename "$dist").old.XXXXXX"
    mv -T "$dist" "$earlier/release" || fail "cannot move the earlier release $dist aside"
  fi
  if ! mv -T "$out" "$dist"; then
    [ -z "${earlier:-}" ] || mv -T "$earlier/release" "$dist"
    fail "cannot move the new release into $dist"
  fi
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# Zips the Group Policy templates to ZIP (the ADMX at its root, the ADML under en-US/), by way of
# the folder STAGE, with the same times and order every time.
policy_templates() {
  local stage=$1 zip=$2
  mkdir -p "$stage/en-US"
  cp "$root/installer/policy/halvorine.admx" "$stage/"
  cp "$root/installer/policy/en-US/halvorine.adml" "$stage/en-US/"
  chmod 644 "$stage/halvorine.admx" "$stage/en-US/halvorine.adml"
  chmod 755 "$stage/en-US"
  touch -d "@$SOURCE_DATE_EPOCH" "$stage/halvorine.admx" "$stage/en-US/halvorine.adml" "$stage/en-US"
  (cd "$stage" && zip -q -X "$zip" halvorine.admx en-US/ en-US/halvorine.adml)
}
