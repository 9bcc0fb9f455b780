# Release: signing one file with Authenticode and verifying it against the certificate's chain.
# shellcheck shell=bash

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
