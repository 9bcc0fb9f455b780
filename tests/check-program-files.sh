#!/usr/bin/env bash
# Checks that each program is a Windows GUI program for the architecture that imports system DLLs only.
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
status=0
for program in "$@"; do
  description=$(file -b "$program")
  if [[ "$description" != "$format"* ]]; then
    echo "FAIL $program: '$description', expected '$format'"
    status=1
  fi
  while read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
      echo "FAIL $program imports $dll, which is not a system DLL"
      status=1
    fi
  done < <("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p')
  [ $status -eq 0 ] && echo "ok $program: $description; imports $("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done
exit $status
