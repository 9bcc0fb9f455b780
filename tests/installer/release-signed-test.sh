#!/usr/bin/env bash
# Signs a release with a throwaway certificate authority made here: the four files and the
# programs inside the packages and zips verify against it and against no other root, and signing
# twice (password from a file, then from standard input) gives the same files.
# Usage: release-signed-test.sh DIR WIN64_BUILD WIN32_BUILD   (the release goes to DIR/dist)
set -u
dir=$1
win64=$2
win32=$3
package=$(dirname "$0")/../../scripts/package.sh
rm -rf "$dir"
mkdir -p "$dir/ca"
cd "$dir/ca" || exit 1

# A root, and a code-signing certificate it issued, in a PKCS#12 file with a password.
openssl rand -hex 16 >password
openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 30 \
  -subj "/CN=Halvorine throwaway test root" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/CN=Halvorine throwaway test signer" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key -CAcreateserial -days 30 \
  -extfile signer.ext -out signer.pem 2>/dev/null
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile root.pem -out signer.p12 \
  -passout file:password || { echo "FAIL making the certificate"; exit 1; }
cd - >/dev/null || exit 1

# Without a timestamp server the files are signed at SOURCE_DATE_EPOCH, which the certificate
# must cover.
SOURCE_DATE_EPOCH=$(date +%s)
export SOURCE_DATE_EPOCH
export HALVORINE_SIGN_PKCS12=$dir/ca/signer.p12
unset HALVORINE_SIGN_TIMESTAMP_URL
status=0
HALVORINE_SIGN_PASSWORD_FILE=$dir/ca/password bash "$package" --from-builds "$dir/dist" "$win64" "$win32" \
  >"$dir/first.log" 2>&1 || { cat "$dir/first.log"; echo "FAIL signing, password from a file"; exit 1; }
sleep 1.1
HALVORINE_SIGN_PASSWORD_FILE=- bash "$package" --from-builds "$dir/again" "$win64" "$win32" \
  <"$dir/ca/password" >"$dir/again.log" 2>&1 || { cat "$dir/again.log"; echo "FAIL signing, password on standard input"; exit 1; }
bash "$package" --compare "$dir/dist" "$dir/again" || { echo "FAIL signed releases differ"; status=1; }
if grep -q UNSIGNED "$dir/first.log" || [ -e "$dir/dist/UNSIGNED.txt" ]; then
  echo "FAIL a signed release says it is unsigned"
  status=1
fi

# Every shipped file: the packages and zips as downloaded, the programs as they come out of them.
mkdir -p "$dir/unpacked"
files=("$dir"/dist/*.msi)
for zip in "$dir"/dist/*-x64.zip "$dir"/dist/*-x86.zip; do
  name=$(basename "$zip" .zip)
  mkdir -p "$dir/unpacked/$name.zip" "$dir/unpacked/$name.msi"
  (cd "$dir/unpacked/$name.zip" && unzip -q "$zip")
  (cd "$dir/unpacked/$name.msi" && msiextract -C . "$dir/dist/$name.msi" >/dev/null)
  files+=("$dir/unpacked/$name.zip/halvorine.scr" "$dir/unpacked/$name.zip/Ulvo.exe")
  while IFS= read -r -d '' program; do files+=("$program"); done \
    < <(find "$dir/unpacked/$name.msi" -type f \( -name halvorine.scr -o -name Ulvo.exe \) -print0)
done
[ ${#files[@]} -eq 10 ] || { echo "FAIL expected 2 packages and 8 programs, found ${#files[@]} files"; status=1; }
for file in "${files[@]}"; do
  short=${file#"$dir"/}
  if osslsigncode verify -CAfile "$dir/ca/root.pem" -in "$file" >"$dir/verify.log" 2>&1; then
    echo "ok signed: $short"
  else
    cat "$dir/verify.log"
    echo "FAIL not signed by the test certificate: $short"
    status=1
  fi
  # The check means something: no other root vouches for it.
  if osslsigncode verify -CAfile /etc/ssl/certs/ca-certificates.crt -in "$file" >/dev/null 2>&1; then
    echo "FAIL verifies against the system's roots too: $short"
    status=1
  fi
done
exit $status
