#!/usr/bin/env bash
# Checks that each program is a hardened Windows GUI program for the architecture that imports
# system DLLs only, reading its headers. Prints "ok" with the properties for a program that has them
# all, or one "FAIL" line per property that it lacks, naming the program.
# Usage: check-program-files.sh x86_64|i686 FILE...
set -u
arch=$1
shift
case "$arch" in
  x86_64) format="PE32+ executable (GUI) x86-64"; objdump=x86_64-w64-mingw32-objdump ;;
  i686) format="PE32 executable (GUI) Intel 80386"; objdump=i686-w64-mingw32-objdump ;;
  *) echo "unknown architecture $arch" >&2; exit 2 ;;
esac
system_dlls="^(kernel32|user32|gdi32|advapi32|comctl32|msvcrt|winmm|shell32|ole32|oleaut32|uxtheme|shlwapi|comdlg32)\.dll$"

# Bits of the file header's Characteristics and of the optional header's DllCharacteristics.
readonly RELOCS_STRIPPED=0x0001 LARGE_ADDRESS_AWARE=0x0020
readonly HIGH_ENTROPY_VA=0x0020 DYNAMIC_BASE=0x0040 NX_COMPAT=0x0100 NO_SEH=0x0400

status=0
for program in "$@"; do
  problems=()
  description=$(file -b "$program")
  [[ "$description" == "$format"* ]] || problems+=("is '$description', not '$format'")

  headers=$("$objdump" -p "$program")
  characteristics=$(awk '$1 == "Characteristics" { print $2; exit }' <<<"$headers")
  dll_characteristics=0x$(awk '$1 == "DllCharacteristics" { print $2; exit }' <<<"$headers")
  has() { (( ($1 & $2) != 0 )); }
  # Address space layout randomisation needs the relocations to move the image.
  has "$dll_characteristics" $DYNAMIC_BASE || problems+=("lacks dynamic base (ASLR)")
  relocations=$(awk '/Base Relocation Directory/ { print $4; exit }' <<<"$headers")
  if has "${characteristics:-0}" $RELOCS_STRIPPED || [[ -z "$relocations" ]] ||
    (( 16#${relocations} == 0 )); then
    problems+=("lacks relocations")
  fi
  has "$dll_characteristics" $NX_COMPAT || problems+=("lacks no-execute data (NX)")
  has "${characteristics:-0}" $LARGE_ADDRESS_AWARE || problems+=("lacks large address aware")
  if [ "$arch" = x86_64 ]; then
    has "$dll_characteristics" $HIGH_ENTROPY_VA || problems+=("lacks high-entropy addresses")
  else
    has "$dll_characteristics" $NO_SEH || problems+=("lacks no SEH")
  fi

  # objdump marks an executable section CODE, and a writable one without READONLY.
  while read -r section; do
    problems+=("has a section both writable and executable: $section")
  done < <("$objdump" -h "$program" |
    awk '$1 ~ /^[0-9]+$/ { name = $2; next } name != "" { if (/CODE/ && !/READONLY/) print name; name = "" }')

  # The guard's failure routine is linked only when some function is guarded.
  grep -aqF '*** stack smashing detected ***' "$program" || problems+=("lacks stack protector")

  imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr '\n' ' ')
  for dll in $imports; do
    tr 'A-Z' 'a-z' <<<"$dll" | grep -Eq "$system_dlls" || problems+=("imports $dll, which is not a system DLL")
  done

  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok $program: $description; DllCharacteristics $dll_characteristics," \
      "Characteristics $characteristics; imports $imports"
  else
    status=1
    for problem in "${problems[@]}"; do echo "FAIL $program: $problem"; done
  fi
done
exit $status
