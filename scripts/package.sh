#!/usr/bin/env bash
# Makes a release in build/dist/: both architectures' installer packages, a zip of each
# architecture's two programs with the license, a zip of the Group Policy templates, and their
# SHA-256 checksums. Names carry the project version. The same commit gives the same files byte for
# byte, wherever and whenever it is built: every time in them is SOURCE_DATE_EPOCH, the commit's
# time unless the caller sets it.
#
# Usage: package.sh                       build both architectures for release, write build/dist/
#        package.sh --check-reproducible  make the release of HEAD in two new clones at different
#                                         paths, one after the other, and compare them file by file
#        package.sh --from-builds DIST WIN64 WIN32   package the programs of two existing builds
#        package.sh --compare DIST1 DIST2             compare two releases, naming the first difference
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

allow_modified=0
arguments=()
for argument in "$@"; do
  case "$argument" in
    --allow-modified) allow_modified=1 ;;
    *) arguments+=("$argument") ;;
  esac
done
set -- "${arguments[@]+"${arguments[@]}"}"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

absolute() { realpath -m -- "$1"; }

# Folders of this run, removed however it ends; the signing password lives in one of them.
temporaries=()
cleanup() {
  local folder
  for folder in "${temporaries[@]+"${temporaries[@]}"}"; do rm -rf -- "$folder"; done
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# Sets the variable NAME to a new folder made from TEMPLATE (as mktemp -d), removed at exit.
make_temporary() {
  local folder
  folder=$(mktemp -d "$2") || fail "cannot make a folder beside $(dirname "$2")"
  temporaries+=("$folder")
  printf -v "$1" '%s' "$folder"
}

# The uncommitted changes a release would hide, as git status --short shows them: changes to
# tracked files, and untracked files that the given builds read (sources, headers, build scripts).
tree_changes() {
  local build file
  git -C "$root" status --short --untracked-files=no
  while IFS= read -r -d '' file; do
    for build in "$@"; do
      [ -d "$build" ] || continue
      # Compilers write the dependencies they find relative to the build folder.
      if grep -rqsF --include='*.make' --include='*.d' --include='*.cmake' --include='build.ninja' \
        -e "$root/$file" -e "$(realpath -m --relative-to="$build" "$root/$file")" "$build"; then
        echo "?? $file"
        break
      fi
    done
  done < <(git -C "$root" ls-files -z --others --exclude-standard)
}

indent() { printf '%s\n' "$1" | sed 's/^/  /'; }

special_build_text() { echo "Built from uncommitted changes to $(git -C "$root" rev-parse --short=12 HEAD)"; }

# Refuses a tree with uncommitted changes unless --allow-modified; sets tree_modified and
# tree_change_list.
check_tree() {
  tree_change_list=$(tree_changes "$@")
  tree_modified=0
  [ -n "$tree_change_list" ] || return 0
  if [ $allow_modified = 0 ]; then
    {
      echo "package.sh: $root has uncommitted changes, which the release would not show:"
      indent "$tree_change_list"
      echo "Commit them (or stash them) first, or pass --allow-modified to make a release marked as modified."
    } >&2
    exit 1
  fi
  tree_modified=1
}

secrets=""
signing=0
[ -z "${HALVORINE_SIGN_PKCS12:-}" ] || signing=1

# Reads the password, checks the certificate as Windows will before anything is signed, and keeps
# the certificates to verify each signed file against. All of it in a private folder.
prepare_signing() {
  local password_file=${HALVORINE_SIGN_PASSWORD_FILE:-} password="" from
  pkcs12=$(absolute "$HALVORINE_SIGN_PKCS12")
  if [ ! -f "$pkcs12" ] || [ ! -r "$pkcs12" ]; then
    fail "cannot read the PKCS#12 file $pkcs12 (HALVORINE_SIGN_PKCS12)."
  fi
  make_temporary secrets "${TMPDIR:-/tmp}/halvorine-signing.XXXXXX"
  chmod 700 "$secrets"
  case "$password_file" in
    -) from="standard input"; IFS= read -r password || true ;;
    "") from="no password file (HALVORINE_SIGN_PASSWORD_FILE unset)" ;;
    *)
      password_file=$(absolute "$password_file")
      from="the password file $password_file"
      if [ ! -f "$password_file" ] || [ ! -r "$password_file" ]; then
        fail "cannot read the password file $password_file (HALVORINE_SIGN_PASSWORD_FILE)."
      fi
      IFS= read -r password <"$password_file" || true
      ;;
  esac
  password=${password%$'\r'}
  # An empty password goes on the command line, where it shows nothing; any other, in a file.
  if [ -n "$password" ]; then
    printf '%s\n' "$password" >"$secrets/password"
    openssl_password=(-passin "file:$secrets/password")
    osslsigncode_password=(-readpass "$secrets/password")
  else
    openssl_password=(-passin pass:)
    osslsigncode_password=(-pass "")
  fi

  if ! read_pkcs12 -nokeys -out "$secrets/certificates.pem"; then
    fail "cannot open the PKCS#12 file $pkcs12 with the password from $from: wrong password, or not a PKCS#12 file."
  fi
  read_pkcs12 -nocerts -nodes -out "$secrets/key.pem" >/dev/null 2>&1 || true
  grep -q 'PRIVATE KEY' "$secrets/key.pem" 2>/dev/null ||
    fail "the PKCS#12 file $pkcs12 holds no private key: export the certificate again together with its key."

  # The certificate is the one whose public key is the key's.
  local key_public certificate found=""
  key_public=$(openssl pkey -in "$secrets/key.pem" -pubout 2>/dev/null)
  mkdir "$secrets/each"
  awk -v dir="$secrets/each" '/BEGIN CERTIFICATE/ { n++; inside = 1 } inside { print > (dir "/" n ".pem") } /END CERTIFICATE/ { inside = 0 }' \
    "$secrets/certificates.pem"
  for certificate in "$secrets"/each/*.pem; do
    [ -f "$certificate" ] || continue
    if [ "$(openssl x509 -in "$certificate" -noout -pubkey 2>/dev/null)" = "$key_public" ]; then
      found=$certificate
      break
    fi
  done
  [ -n "$found" ] ||
    fail "the private key in the PKCS#12 file $pkcs12 matches none of its certificates: export the certificate together with its own key."
  check_certificate "$found"
  # The certificate's own chain, and the system's roots for a chain that ends in one of them.
  cat "$secrets/certificates.pem" >"$secrets/chain.pem"
  if [ -f /etc/ssl/certs/ca-certificates.crt ]; then cat /etc/ssl/certs/ca-certificates.crt >>"$secrets/chain.pem"; fi
}

# openssl pkcs12 on the signing file; older files need OpenSSL's legacy ciphers.
read_pkcs12() {
  openssl pkcs12 -in "$pkcs12" "${openssl_password[@]}" "$@" 2>/dev/null ||
    openssl pkcs12 -legacy -in "$pkcs12" "${openssl_password[@]}" "$@" 2>/dev/null
}

# Refuses a certificate that Windows would not take for code signing at the time it is used.
check_certificate() {
  local certificate=$1 subject usage key_usage not_before not_after now signing_time
  subject=$(openssl x509 -in "$certificate" -noout -subject -nameopt oneline | sed 's/^subject= *//')
  usage=$(openssl x509 -in "$certificate" -noout -ext extendedKeyUsage 2>/dev/null | sed -e 1d -e 's/^ *//')
  # Without the extension a certificate serves every purpose.
  if [ -n "$usage" ] && ! echo "$usage" | grep -qE '(^|, )(Code Signing|Any Extended Key Usage)(,|$)'; then
    fail "the certificate \"$subject\" in $pkcs12 is not for code signing (its purposes: $usage): Windows would reject the signature."
  fi
  key_usage=$(openssl x509 -in "$certificate" -noout -ext keyUsage 2>/dev/null | sed -e 1d -e 's/^ *//')
  if [ -n "$key_usage" ] && ! echo "$key_usage" | grep -qE '(^|, )Digital Signature(,|$)'; then
    fail "the certificate \"$subject\" in $pkcs12 may not make digital signatures (its key usage: $key_usage): Windows would reject the signature."
  fi
  not_before=$(date -d "$(openssl x509 -in "$certificate" -noout -startdate | cut -d= -f2)" +%s)
  not_after=$(date -d "$(openssl x509 -in "$certificate" -noout -enddate | cut -d= -f2)" +%s)
  now=$(date +%s)
  if [ "$now" -ge "$not_after" ]; then
    fail "the certificate \"$subject\" in $pkcs12 expired on $(date -d "@$not_after" '+%Y-%m-%d %H:%M:%S UTC'): Windows would reject the signature."
  fi
  if [ "$now" -lt "$not_before" ]; then
    fail "the certificate \"$subject\" in $pkcs12 is not valid before $(date -d "@$not_before" '+%Y-%m-%d %H:%M:%S UTC')."
  fi
  if [ -z "${HALVORINE_SIGN_TIMESTAMP_URL:-}" ]; then
    signing_time=$SOURCE_DATE_EPOCH
    if [ "$signing_time" -lt "$not_before" ] || [ "$signing_time" -ge "$not_after" ]; then
      fail "the certificate \"$subject\" in $pkcs12 is valid from $(date -d "@$not_before" '+%Y-%m-%d %H:%M:%S') to $(date -d "@$not_after" '+%Y-%m-%d %H:%M:%S UTC'), but without a timestamp server the files are signed at $(date -d "@$signing_time" '+%Y-%m-%d %H:%M:%S UTC') (SOURCE_DATE_EPOCH): set HALVORINE_SIGN_TIMESTAMP_URL, or SOURCE_DATE_EPOCH to a time within it."
    fi
  fi
}

# Signs FILE in place and verifies it against the certificate's chain; NAME says what it is.
sign() {
  local file=$1 name=$2 when=()
  if [ -n "${HALVORINE_SIGN_TIMESTAMP_URL:-}" ]; then
    when=(-ts "$HALVORINE_SIGN_TIMESTAMP_URL")
  else
    when=(-time "$SOURCE_DATE_EPOCH")
  fi
  if ! osslsigncode sign -pkcs12 "$pkcs12" "${osslsigncode_password[@]}" -h sha256 \
    -n "Halvorine Screensaver" "${when[@]}" -in "$file" -out "$file.signed" >"$secrets/sign.log" 2>&1; then
    fail "signing $name with $pkcs12 failed: $(grep -v '^Failed$' "$secrets/sign.log" | tail -1)"
  fi
  mv "$file.signed" "$file"
  if ! osslsigncode verify -CAfile "$secrets/chain.pem" -in "$file" >"$secrets/verify.log" 2>&1; then
    local reason
    reason=$(grep -o 'Verify error:.*' "$secrets/verify.log" | head -1)
    [ -n "$reason" ] || reason=$(grep -iE 'error|fail' "$secrets/verify.log" | grep -v '^Failed$' | head -1)
    fail "$name, signed with $pkcs12, does not verify against the certificate's own chain (${reason:-no reason given}): the PKCS#12 file must hold the certificates up to a root."
  fi
}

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

# Writes the release of the programs in the builds WIN64 and WIN32 to DIST, by way of a new folder
# beside it that takes its place only when complete and verified.
package_builds() {
  local dist win64 win32 build version arch name compiler stage out work earlier
  dist=$(absolute "$1")
  win64=$(absolute "$2")
  win32=$(absolute "$3")
  check_destination "$dist" "$win64" "$win32"
  check_tree "$win64" "$win32"
  if [ $signing = 1 ]; then prepare_signing; fi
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
  (cd "$out" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\0' | sort -z |
    xargs -0 sha256sum -- >SHA256SUMS && sha256sum -c --quiet SHA256SUMS) ||
    fail "the checksums of the new release do not hold (beside $dist)"

  # Into place: the earlier release goes aside first and is removed with the other temporaries.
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
  echo "release $version in $dist:"
  ls -l "$dist"
  cat "$dist/SHA256SUMS"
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

# Names the first difference between the releases A and B, down to the file inside a package or
# zip. It writes nothing but a temporary folder, which it removes.
compare_releases() {
  local a b file names
  a=$(absolute "$1")
  b=$(absolute "$2")
  [ -d "$a" ] || fail "$a is not a folder"
  [ -d "$b" ] || fail "$b is not a folder"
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

# A and B are absolute; msiinfo writes a table's streams into a folder of the current one.
explain_difference() {
  local a=$1 b=$2 tmp member table
  make_temporary tmp "${TMPDIR:-/tmp}/halvorine-compare.XXXXXX"
  mkdir "$tmp/a" "$tmp/b"
  case "$a" in
    *.zip)
      (cd "$tmp/a" && unzip -q "$a") && (cd "$tmp/b" && unzip -q "$b")
      for member in $(cd "$tmp/a" && find . -type f -printf '%P\n' | sort); do
        cmp -s "$tmp/a/$member" "$tmp/b/$member" || echo "  first different member: $member"
      done
      ;;
    *.msi)
      for table in $(msiinfo tables "$a"); do
        if ! cmp -s <(cd "$tmp/a" && msiinfo export "$a" "$table") <(cd "$tmp/b" && msiinfo export "$b" "$table"); then
          echo "  different table: $table"
        fi
      done
      if msiinfo extract "$a" halvorine.cab >"$tmp/a.cab" && msiinfo extract "$b" halvorine.cab >"$tmp/b.cab"; then
        cmp -s "$tmp/a.cab" "$tmp/b.cab" || echo "  different cabinet (programs or their times)"
      else
        echo "  (no cabinet halvorine.cab to compare)"
      fi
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

release() {
  local builds=("$root/build/release-win64" "$root/build/release-win32") state
  check_destination "$(absolute "$root/build/dist")" "$(absolute "${builds[0]}")" "$(absolute "${builds[1]}")"
  "$root/scripts/install-deps.sh"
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
