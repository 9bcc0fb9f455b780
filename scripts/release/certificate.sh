# Release: reading the signing certificate and vetting it as Windows will, before anything is signed.
# shellcheck shell=bash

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
