#!/usr/bin/env bash
# Makes the Windows Installer package of one architecture with wixl, byte for byte the same for
# the same programs, version and source: files carry SOURCE_DATE_EPOCH as their time (the commit's
# time when unset), the product code comes from name, version and architecture, and the package
# code and the summary's times are written from the package's content and that time.
# Usage: make-package.sh x64|x86 VERSION MODULE ENGINE OUTPUT NOTICES
#   NOTICES: the THIRD-PARTY-NOTICES.txt of the programs (installer/third-party-notices.sh)
set -eu
[ $# = 6 ] || { echo "usage: make-package.sh x64|x86 VERSION MODULE ENGINE OUTPUT NOTICES" >&2; exit 2; }
arch=$1
version=$2
# wixl runs in the staging folder, so every path is made absolute first.
module=$(realpath -m -- "$3")
engine=$(realpath -m -- "$4")
output=$(realpath -m -- "$5")
notices=$(realpath -m -- "$6")
here=$(cd "$(dirname "$0")" && pwd)
export TZ=UTC LC_ALL=C

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct 2>/dev/null) ||
    { echo "make-package.sh: set SOURCE_DATE_EPOCH outside a git clone" >&2; exit 2; }
fi

# A name-based UUID (the layout of version 5, from SHA-256) of the text.
uuid_of() {
  local hex
  hex=$(printf '%s' "$1" | sha256sum | cut -c1-32 | tr 'a-f' 'A-F')
  local variant=$(((16#${hex:16:1} & 3) | 8))
  printf '%s-%s-5%s-%X%s-%s' "${hex:0:8}" "${hex:8:4}" "${hex:13:3}" "$variant" "${hex:17:3}" "${hex:20:12}"
}

# wixl reads the files relative to where it runs; their times go into the cabinet.
[ -f "$module" ] || { echo "make-package.sh: $module is missing" >&2; exit 1; }
[ -f "$engine" ] || { echo "make-package.sh: $engine is missing" >&2; exit 1; }
[ -f "$notices" ] || { echo "make-package.sh: $notices is missing" >&2; exit 1; }
mkdir -p "$(dirname "$output")"
stage=$(mktemp -d "$output.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
cp "$module" "$stage/halvorine.scr"
cp "$engine" "$stage/Ulvo.exe"
cp "$notices" "$stage/THIRD-PARTY-NOTICES.txt"
cp "$here/../resources/halvorine.ico" "$stage/halvorine.ico"
chmod 644 "$stage"/*
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*

# A new version is a new product, which the major upgrade replaces.
product_code=$(uuid_of "Halvorine Screensaver $version $arch")
(cd "$stage" && wixl -a "$arch" -D Arch="$arch" -D Version="$version" -D ProductCode="$product_code" \
  -o "$stage/package.msi" "$here/halvorine.wxs")

# wixl stamps a random package code and the current time into the summary information.
summary_with() {
  local when
  when=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y/%m/%d %H:%M:%S')
  msiinfo export "$stage/package.msi" _SummaryInformation |
    sed -e "s#^9\t.*#9\t{$1}#" -e "s#^12\t.*#12\t$when#" -e "s#^13\t.*#13\t$when#" \
      >"$stage/_SummaryInformation.idt"
  (cd "$stage" && msibuild package.msi -i _SummaryInformation.idt)
}
summary_with 00000000-0000-0000-0000-000000000000
summary_with "$(uuid_of "$(sha256sum <"$stage/package.msi")")"
mv "$stage/package.msi" "$output"
