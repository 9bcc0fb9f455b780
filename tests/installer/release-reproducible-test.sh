#!/usr/bin/env bash
# Packages the programs of two builds twice, a second apart and in different folders, and expects
# byte-identical releases that say they are unsigned, with each zip carrying the license.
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
for run in first second; do
  [ "$run" = second ] && sleep 1.1 # a time taken from the clock would differ now
  if ! bash "$package" --from-builds "$dir/$run/dist" "$win64" "$win32" >"$dir/$run.log" 2>&1; then
    cat "$dir/$run.log"
    echo "FAIL packaging ($run)"
    exit 1
  fi
done
bash "$package" --compare "$dir/first/dist" "$dir/second/dist" || status=1

grep -q UNSIGNED "$dir/first.log" || { echo "FAIL the output does not say the release is unsigned"; status=1; }
[ -f "$dir/first/dist/UNSIGNED.txt" ] || { echo "FAIL no UNSIGNED.txt in the release"; status=1; }
for zip in "$dir"/first/dist/*-x64.zip "$dir"/first/dist/*-x86.zip; do
  members=$(unzip -Z1 "$zip" | tr '\n' ' ')
  if [ "$members" != "LICENSE Ulvo.exe halvorine.scr " ]; then
    echo "FAIL $(basename "$zip") holds: $members"
    status=1
  fi
done
(cd "$dir/first/dist" && sha256sum -c --quiet SHA256SUMS) || { echo "FAIL SHA256SUMS"; status=1; }
exit $status
