#!/usr/bin/env bash
# The program check fails on a program that lacks the protections, naming the program and each.
# Usage: check-program-files-test.sh CHECK x86_64|i686 UNHARDENED_PROGRAM
set -u
check=$1 arch=$2 program=$3
expected=("lacks dynamic base (ASLR)" "lacks relocations" "lacks no-execute data (NX)"
  "lacks stack protector" "has a section both writable and executable: .wxcode")
if [ "$arch" = x86_64 ]; then
  expected+=("lacks high-entropy addresses")
else
  expected+=("lacks large address aware" "lacks no SEH")
fi
output=$("$check" "$arch" "$program")
status=$?
echo "$output"
fail=0
if [ $status -eq 0 ]; then echo "the check passed a program without protections"; fail=1; fi
for problem in "${expected[@]}"; do
  grep -qxF "FAIL $program: $problem" <<<"$output" || { echo "not named: $problem"; fail=1; }
done
exit $fail
