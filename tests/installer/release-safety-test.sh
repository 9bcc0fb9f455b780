#!/usr/bin/env bash
# The release command does not mislead its maker: it replaces only an empty folder or a release of
# its own, refusing any other folder (the source tree, folders with other files, the builds) before
# it touches anything; it refuses a certificate Windows would reject, a signed file that does not
# verify, a wrong password or a missing file with one sentence naming the file, keeps the earlier
# release whole when a run fails or is interrupted, leaves no temporary folder, signs with an
# empty password, takes relative folders, and refuses a tree with uncommitted changes unless
# asked, when the release says so.
# Usage: release-safety-test.sh DIR WIN64_BUILD WIN32_BUILD
set -u
dir=$1
win64=$2
win32=$3
source_root=$(cd "$(dirname "$0")/../.." && pwd)
package=$source_root/scripts/package.sh
rm -rf "$dir"
mkdir -p "$dir/ca" "$dir/tmp" "$dir/work"
# Every temporary folder of a run lands in tmp/ or beside the release in work/.
export TMPDIR=$dir/tmp
unset HALVORINE_SIGN_PKCS12 HALVORINE_SIGN_PASSWORD_FILE HALVORINE_SIGN_TIMESTAMP_URL
status=0
failed() {
  echo "FAIL $*"
  status=1
}

# A root and the certificates it issued: NAME, days valid (-1: expired yesterday), extended usage.
cd "$dir/ca" || exit 1
openssl rand -hex 16 >password
: >empty-password
openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 30 \
  -subj "/CN=Halvorine throwaway test root" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
issue() {
  local name=$1 days=$2 usage=$3
  openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" -subj "/CN=Halvorine test $name" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' "$usage" >"$name.ext"
  openssl x509 -req -in "$name.csr" -CA root.pem -CAkey root.key -CAcreateserial -days "$days" \
    -extfile "$name.ext" -out "$name.pem" 2>/dev/null
}
issue signer 30 codeSigning
issue server 30 serverAuth
issue expired -1 codeSigning
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile root.pem -out signer.p12 -passout file:password
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile root.pem -out signer-empty.p12 -passout pass:
openssl pkcs12 -export -inkey server.key -in server.pem -certfile root.pem -out server.p12 -passout file:password
openssl pkcs12 -export -inkey expired.key -in expired.pem -certfile root.pem -out expired.p12 -passout file:password
openssl pkcs12 -export -inkey signer.key -in signer.pem -out signer-alone.p12 -passout file:password
openssl pkcs12 -export -nokeys -in signer.pem -certfile root.pem -out nokey.p12 -passout file:password
[ -f nokey.p12 ] || { echo "FAIL making the certificates"; exit 1; }
# Signing at a time the throwaway certificates cover.
SOURCE_DATE_EPOCH=$(date +%s)
export SOURCE_DATE_EPOCH
cd "$dir/work" || exit 1

# The state of a folder: every name, size, time and checksum below it.
snapshot() { (cd "$1" && find . -printf '%P %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }
# Nothing but the release beside it, nothing in tmp/.
# A run that exited with CODE, its output in refused.log, was refused with a message holding WORDS:
# the output's only line when LINES is "alone", otherwise its only line from package.sh.
expect_refused() {
  local what=$1 code=$2 words=$3 lines=$4 count
  [ "$code" -ne 0 ] || failed "$what: exit 0"
  grep -qF -- "$words" "$dir/refused.log" || { cat "$dir/refused.log"; failed "$what: the message does not say: $words"; }
  if [ "$lines" = alone ]; then count=$(wc -l <"$dir/refused.log"); else count=$(grep -c '^package.sh: ' "$dir/refused.log"); fi
  [ "$count" = 1 ] || { cat "$dir/refused.log"; failed "$what: not one sentence"; }
}

no_leftovers() {
  local left
  left=$(find "$dir/work" "$dir/tmp" -mindepth 1 -maxdepth 1 ! -path "$dir/work/dist" -printf '%P ')
  [ -z "$left" ] || failed "$1: left behind: $left"
}

# An earlier release, made through a relative folder that exists and is empty.
mkdir dist
if ! bash "$package" --from-builds dist "$win64" "$win32" >"$dir/earlier.log" 2>&1; then
  cat "$dir/earlier.log"
  echo "FAIL packaging into a relative folder"
  exit 1
fi
[ -f dist/SHA256SUMS ] || failed "no release in the relative folder"
(cd dist && sha256sum -c --quiet SHA256SUMS) || failed "the checksums of the release"
zip=$(ls dist/*-policy-templates.zip 2>/dev/null)
[ "$(unzip -Z1 "$zip" 2>/dev/null | tr '\n' ' ')" = "halvorine.admx en-US/ en-US/halvorine.adml " ] ||
  failed "the policy templates zip holds: $(unzip -Z1 "$zip" 2>&1 | tr '\n' ' ')"
grep -q policy-templates.zip dist/SHA256SUMS || failed "SHA256SUMS does not list the policy templates"
# Without --download-url, no winget manifest, and the output says why.
grep -q '^no winget manifest: it needs the public address' "$dir/earlier.log" || failed "no word on the missing winget manifest"
[ -z "$(find dist -name '*.yaml')" ] || failed "a winget manifest without --download-url"
no_leftovers "a release made"
earlier=$(snapshot dist)

# Folders a release may not replace, each in a fixture as new: a clone of this commit with this
# release command, copies of the two builds, a folder of someone's files, a release of this
# command with a file added and one with a file changed. Each case: the folder, the two builds,
# the words of its one-sentence refusal; nothing in the fixture may change.
table=$dir/table
tree=$table/trees/clone
builds=$table/builds
make_fixture() {
  rm -rf "$table"
  mkdir -p "$table/trees" "$table/precious/sub"
  git clone -q --no-checkout "$source_root" "$tree" &&
    git -C "$tree" checkout -q "$(git -C "$source_root" rev-parse HEAD)" || return 1
  cp -r "$source_root/scripts/." "$tree/scripts/"
  for build in "$win64" "$win32"; do
    copy=$builds/$(basename "$build")
    mkdir -p "$copy/installer"
    cp "$build/halvorine.scr" "$build/Ulvo.exe" "$copy/"
    cp "$build/installer/release.env" "$copy/installer/"
  done
  echo "mine" >"$table/precious/precious.txt"
  echo "mine too" >"$table/precious/sub/notes.txt"
  cp -r "$dir/work/dist" "$table/added"
  echo "notes" >"$table/added/notes.txt"
  cp -r "$dir/work/dist" "$table/changed"
  echo "a note" >>"$table/changed/UNSIGNED.txt"
  echo "mine" >"$table/file.txt"
}
b64=$builds/$(basename "$win64")
b32=$builds/$(basename "$win32")
destinations=(
  "a folder with other files|$table/precious|$b64|$b32|$table/precious holds files that are not a release made by this command (precious.txt, sub, sub/notes.txt)"
  "a release with a file added|$table/added|$b64|$b32|$table/added holds files that are not a release made by this command (notes.txt)"
  "a release with a file changed|$table/changed|$b64|$b32|$table/changed is an earlier release whose files no longer match its SHA256SUMS"
  "a file|$table/file.txt|$b64|$b32|$table/file.txt is not a folder"
  "the source tree|.|$b64|$b32|$tree is the source tree"
  "a folder above the source tree|..|$b64|$b32|$table/trees holds the source tree $tree"
  "a new folder among the sources|docs/release|$b64|$b32|$tree/docs/release is inside the source tree $tree, among its sources"
  "the folder of the builds|$builds|$b64|$b32|$builds holds the build $b64 given on the command line"
  "a build|$b32|$b64|$b32|$b32 is the build $b32 given on the command line"
  "a folder inside a build|$b64/dist|$b64|$b32|$b64/dist is inside the build $b64 given on the command line"
  "the same build twice|$table/twice|$b64|$b64|the build $b64 is given twice"
)
snapshot_fixture() { (cd "$table" && find . -name .git -prune -o -printf '%P %s %T@\n' | sort && find . -name .git -prune -o -type f -exec sha256sum {} + | sort); }
# A fixture that a case left as it was is as good as a new one: it is made again only after a
# case changed it.
make_fixture || { echo "FAIL making the fixture"; exit 1; }
before=$(snapshot_fixture)
for destination in "${destinations[@]}"; do
  IFS='|' read -r what folder build64 build32 words <<<"$destination"
  # Run in the clone, where . is the source tree.
  (cd "$tree" && bash scripts/package.sh --from-builds "$folder" "$build64" "$build32") >"$dir/refused.log" 2>&1
  expect_refused "$what" $? "$words" alone
  if [ "$(snapshot_fixture)" != "$before" ]; then
    failed "$what: the fixture changed"
    make_fixture || { echo "FAIL making the fixture"; exit 1; }
    before=$(snapshot_fixture)
  fi
  no_leftovers "$what"
done
rm -rf "$table"

# Each failing run: its environment, the words its one-sentence message must hold.
# A build folder without programs fails after the first architecture is packaged.
mkdir -p "$dir/hollow/installer"
cp "$win32/installer/release.env" "$dir/hollow/installer/"
p12=$dir/ca
refusals=(
  "server-only purpose|HALVORINE_SIGN_PKCS12=$p12/server.p12 HALVORINE_SIGN_PASSWORD_FILE=$p12/password|$p12/server.p12 is not for code signing"
  "expired|HALVORINE_SIGN_PKCS12=$p12/expired.p12 HALVORINE_SIGN_PASSWORD_FILE=$p12/password|$p12/expired.p12 expired on"
  "a chain without its root|HALVORINE_SIGN_PKCS12=$p12/signer-alone.p12 HALVORINE_SIGN_PASSWORD_FILE=$p12/password|signed with $p12/signer-alone.p12, does not verify against the certificate's own chain"
  "no private key|HALVORINE_SIGN_PKCS12=$p12/nokey.p12 HALVORINE_SIGN_PASSWORD_FILE=$p12/password|$p12/nokey.p12 holds no private key"
  "wrong password|HALVORINE_SIGN_PKCS12=$p12/signer.p12 HALVORINE_SIGN_PASSWORD_FILE=$p12/empty-password|PKCS#12 file $p12/signer.p12 with the password from the password file $p12/empty-password"
  "missing PKCS#12|HALVORINE_SIGN_PKCS12=$p12/missing.p12 HALVORINE_SIGN_PASSWORD_FILE=$p12/password|cannot read the PKCS#12 file $p12/missing.p12"
  "missing password file|HALVORINE_SIGN_PKCS12=$p12/signer.p12 HALVORINE_SIGN_PASSWORD_FILE=$p12/missing|cannot read the password file $p12/missing"
  "signing time outside the certificate|HALVORINE_SIGN_PKCS12=$p12/signer.p12 HALVORINE_SIGN_PASSWORD_FILE=$p12/password SOURCE_DATE_EPOCH=1000000000|without a timestamp server the files are signed at 2001-09-09 01:46:40"
  "build without programs|HALVORINE_SIGN_PKCS12=|$dir/hollow/halvorine.scr is missing"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r what environment words <<<"$refusal"
  read -ra assignments <<<"$environment"
  hollow=$win32
  [ "$what" = "build without programs" ] && hollow=$dir/hollow
  env "${assignments[@]}" bash "$package" --from-builds dist "$win64" "$hollow" >"$dir/refused.log" 2>&1
  expect_refused "$what" $? "$words" among-others
  [ "$(snapshot dist)" = "$earlier" ] || failed "$what: the earlier release changed"
  no_leftovers "$what"
done

# A download address winget would not take is refused before anything is made.
bash "$package" --download-url ftp://example.org/ --from-builds dist "$win64" "$win32" >"$dir/refused.log" 2>&1 &&
  failed "--download-url ftp: exit 0"
grep -qF -- '--download-url takes the public address' "$dir/refused.log" || { cat "$dir/refused.log"; failed "--download-url ftp: the message"; }
[ "$(snapshot dist)" = "$earlier" ] || failed "--download-url ftp: the earlier release changed"
no_leftovers "--download-url ftp"

# Interrupted once its new release folder exists: the earlier one stays, nothing is left.
bash "$package" --from-builds dist "$win64" "$win32" >"$dir/interrupted.log" 2>&1 &
run=$!
for _ in $(seq 1200); do
  compgen -G "$dir/work/.dist.new.*/release/*.msi" >/dev/null && break
  sleep 0.05
done
kill -TERM $run
wait $run && failed "interrupted: exit 0"
[ "$(snapshot dist)" = "$earlier" ] || failed "interrupted: the earlier release changed"
no_leftovers "interrupted"

# An empty password from an empty file signs (from empty standard input: the changed tree below);
# the new release replaces the earlier one and verifies against the root.
if HALVORINE_SIGN_PKCS12=$p12/signer-empty.p12 HALVORINE_SIGN_PASSWORD_FILE=$p12/empty-password \
  bash "$package" --from-builds dist "$win64" "$win32" >"$dir/empty.log" 2>&1; then
  [ ! -e dist/UNSIGNED.txt ] || failed "empty password: the signed release still has UNSIGNED.txt"
  for msi in dist/*.msi; do
    osslsigncode verify -CAfile "$p12/root.pem" -in "$msi" >/dev/null 2>&1 || failed "empty password: $msi does not verify"
  done
else
  cat "$dir/empty.log"
  failed "signing with an empty password from a file"
fi
no_leftovers "signed with an empty password"

# --compare with relative folders writes nothing where it runs and finds the cabinet's difference.
mkdir -p "$dir/compare" && cd "$dir/compare" || exit 1
cp -r "$dir/work/dist" a && cp -r "$dir/work/dist" b
msi=$(basename "$(ls a/*-x64.msi)")
# The x64 package of other programs, made through a relative path.
version=$(sed -n 's/^version=//p' "$win64/installer/release.env")
bash "$source_root/installer/make-package.sh" x64 "$version" "$win32/halvorine.scr" "$win32/Ulvo.exe" "b/$msi" \
  "$win32/installer/THIRD-PARTY-NOTICES.txt" ||
  failed "make-package.sh with relative paths"
bash "$package" --compare a b >"$dir/compare.log" 2>&1 && failed "--compare finds no difference"
grep -q "different cabinet" "$dir/compare.log" || { cat "$dir/compare.log"; failed "--compare does not compare the cabinets"; }
left=$(find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort | tr '\n' ' ')
[ "$left" = "a b " ] || failed "--compare left: $left"
[ -z "$(ls -A "$dir/tmp")" ] || failed "--compare left in the temporary folder: $(ls -A "$dir/tmp")"

# A tree with uncommitted changes: a clone of this commit with this release command, a changed
# tracked file, an untracked file no build reads and an untracked header that one reads.
tree=$dir/tree
if ! git clone -q --no-checkout "$source_root" "$tree" ||
  ! git -C "$tree" checkout -q "$(git -C "$source_root" rev-parse HEAD)"; then
  echo "FAIL cloning the tree"
  exit 1
fi
cp -r "$source_root/scripts/." "$tree/scripts/"
cp "$source_root/installer/make-package.sh" "$tree/installer/make-package.sh"
echo "a local change" >>"$tree/README.md"
echo "notes" >"$tree/notes.txt"
echo "// new" >"$tree/engine/new_part.h"
# Builds of the changed tree: the programs above, configured as it asks, reading the new header.
special="Built from uncommitted changes to $(git -C "$tree" rev-parse --short=12 HEAD)"
for build in "$win64" "$win32"; do
  copy=$dir/changed-$(basename "$build")
  mkdir -p "$copy/installer" "$copy/CMakeFiles/ulvo.dir"
  cp "$build/halvorine.scr" "$build/Ulvo.exe" "$copy/"
  sed '/^special_build=/d' "$build/installer/release.env" >"$copy/installer/release.env"
  echo "special_build='$special'" >>"$copy/installer/release.env"
  # As the compiler writes it, relative to the build folder.
  echo "x.obj: $(realpath -m --relative-to="$copy" "$tree/engine/new_part.h")" >"$copy/CMakeFiles/ulvo.dir/x.cpp.obj.d"
done
changed=("$dir/changed-$(basename "$win64")" "$dir/changed-$(basename "$win32")")
cd "$dir/work" || exit 1
bash "$tree/scripts/package.sh" --from-builds modified "${changed[@]}" >"$dir/modified.log" 2>&1 &&
  failed "a changed tree: exit 0"
grep -q ' M README.md' "$dir/modified.log" || { cat "$dir/modified.log"; failed "a changed tree: README.md not named"; }
grep -q '?? engine/new_part.h' "$dir/modified.log" || failed "a changed tree: the untracked header it reads not named"
grep -q 'notes.txt' "$dir/modified.log" && failed "a changed tree: an untracked file no build reads named"
[ ! -e modified ] || failed "a changed tree: a release made"
# With the option, the programs must say so too: builds configured for a clean tree are refused.
bash "$tree/scripts/package.sh" --allow-modified --from-builds modified "$win64" "$win32" >"$dir/modified.log" 2>&1 &&
  failed "a changed tree with unmarked programs: exit 0"
grep -q "HALVORINE_SPECIAL_BUILD=\"$special\"" "$dir/modified.log" || { cat "$dir/modified.log"; failed "unmarked programs: the message"; }
if HALVORINE_SIGN_PKCS12=$p12/signer-empty.p12 HALVORINE_SIGN_PASSWORD_FILE=- \
  bash "$tree/scripts/package.sh" --allow-modified --from-builds modified "${changed[@]}" >"$dir/modified.log" 2>&1 </dev/null; then
  osslsigncode verify -CAfile "$p12/root.pem" -in modified/*-x86.msi >/dev/null 2>&1 ||
    failed "empty password from standard input: the package does not verify"
  grep -q 'this release is MODIFIED' "$dir/modified.log" || failed "--allow-modified: the output does not say MODIFIED"
  grep -q ' M README.md' modified/MODIFIED.txt 2>/dev/null || failed "--allow-modified: MODIFIED.txt does not name README.md"
  grep -qF "$special" modified/MODIFIED.txt 2>/dev/null || failed "--allow-modified: MODIFIED.txt does not quote the programs' special build"
else
  cat "$dir/modified.log"
  failed "--allow-modified, signed with an empty password from standard input"
fi
rm -rf "$dir/tree" "$dir/changed-"* "$dir/compare"
exit $status
