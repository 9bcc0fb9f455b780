#!/usr/bin/env bash
# Packages the programs of two builds twice, a second apart and in different folders, and expects
# byte-identical releases that say they are unsigned, with each zip carrying the license, each zip
# and package the third-party notices, and a winget manifest that fits the packages.
# Usage: release-reproducible-test.sh DIR WIN64_BUILD WIN32_BUILD
set -u
dir=$1
win64=$2
win32=$3
package=$(dirname "$0")/../../scripts/package.sh
unset HALVORINE_SIGN_PKCS12
rm -rf "$dir"
mkdir -p "$dir"
status=0
base_url=https://downloads.example.org/halvorine/releases/
for run in first second; do
  [ "$run" = second ] && sleep 1.1 # a time taken from the clock would differ now
  if ! bash "$package" --download-url "$base_url" --from-builds "$dir/$run/dist" "$win64" "$win32" >"$dir/$run.log" 2>&1; then
    cat "$dir/$run.log"
    echo "FAIL packaging ($run)"
    exit 1
  fi
done
bash "$package" --compare "$dir/first/dist" "$dir/second/dist" || status=1

grep -q UNSIGNED "$dir/first.log" || { echo "FAIL the output does not say the release is unsigned"; status=1; }
[ -f "$dir/first/dist/UNSIGNED.txt" ] || { echo "FAIL no UNSIGNED.txt in the release"; status=1; }
# Each zip and package carries the notices of the runtime linked into its programs, the package
# beside Ulvo.exe; they name each component's Debian package and hold its licence.
for arch in x64:x86-64 x86:i686; do
  debian=${arch#*:}
  arch=${arch%:*}
  zip=$(ls "$dir"/first/dist/*-"$arch".zip)
  msi=$(ls "$dir"/first/dist/*-"$arch".msi)
  members=$(unzip -Z1 "$zip" | tr '\n' ' ')
  if [ "$members" != "LICENSE THIRD-PARTY-NOTICES.txt Ulvo.exe halvorine.scr " ]; then
    echo "FAIL $(basename "$zip") holds: $members"
    status=1
  fi
  unzip -p "$zip" THIRD-PARTY-NOTICES.txt >"$dir/notices-$arch.txt"
  for words in "from the Debian package mingw-w64-$debian-dev" "from the Debian package gcc-mingw-w64-$debian-posix" \
    "from the Debian package g++-mingw-w64-$debian-posix" "winpthreads (libpthread)" "libstdc++" "libssp" \
    "Files: mingw-w64-libraries/winpthreads/*" "GCC RUNTIME LIBRARY EXCEPTION" "GNU GENERAL PUBLIC LICENSE"; do
    grep -qF -- "$words" "$dir/notices-$arch.txt" || { echo "FAIL the notices in $(basename "$zip") lack: $words"; status=1; }
  done
  mkdir -p "$dir/unpacked-$arch"
  listing=$(cd "$dir/unpacked-$arch" && msiextract -C . "$msi")
  engine=$(grep '/Ulvo.exe$' <<<"$listing")
  notices=$(grep '/THIRD-PARTY-NOTICES.txt$' <<<"$listing")
  if [ -z "$engine" ] || [ "$(dirname "$notices")" != "$(dirname "$engine")" ]; then
    echo "FAIL $(basename "$msi") does not install THIRD-PARTY-NOTICES.txt beside Ulvo.exe: $(echo $listing)"
    status=1
  elif ! cmp -s "$dir/unpacked-$arch/$notices" "$dir/notices-$arch.txt"; then
    echo "FAIL $(basename "$msi") and $(basename "$zip") carry different notices"
    status=1
  fi
done
(cd "$dir/first/dist" && sha256sum -c --quiet SHA256SUMS) || { echo "FAIL SHA256SUMS"; status=1; }
python3 "$(dirname "$0")/winget-manifest-check.py" "$dir/first/dist" "$base_url" || status=1
exit $status
