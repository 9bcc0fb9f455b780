#!/bin/bash
# The Administrative Templates: both files are well-formed XML, every string and presentation the
# ADMX names is in the ADML, and each presentation shows elements of the policy that uses it.
# Usage: policy-templates-test.sh ADMX ADML
set -euo pipefail
admx=$1
adml=$2
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

xmllint --noout "$admx" "$adml"

# Values of every attribute or element text matching an XPath, one per line.
values() {
  xmllint --xpath "$2" "$1" 2>/dev/null | sed -e 's/^[^=]*="\(.*\)"$/\1/' | sed -e '/^$/d' || true
}
ids() {
  values "$adml" "//*[local-name()='$1']/@id"
}

strings=$(ids string)
presentations=$(ids presentation)
for id in $(grep -o '\$(string\.[^)]*)' "$admx" | sed -e 's/^\$(string\.//' -e 's/)$//' | sort -u); do
  grep -qxF "$id" <<<"$strings" || fail "the ADML has no string \"$id\""
done
for id in $(grep -o '\$(presentation\.[^)]*)' "$admx" | sed -e 's/^\$(presentation\.//' -e 's/)$//' | sort -u); do
  grep -qxF "$id" <<<"$presentations" || fail "the ADML has no presentation \"$id\""
done

# Each presentation's parts refer to the elements of the policy that names it.
for policy in $(values "$admx" "//*[local-name()='policy' and @presentation]/@name"); do
  presentation=$(values "$admx" "//*[local-name()='policy' and @name='$policy']/@presentation" |
                 sed -e 's/^\$(presentation\.//' -e 's/)$//')
  elements=$(values "$admx" "//*[local-name()='policy' and @name='$policy']/*[local-name()='elements']/*/@id")
  refs=$(values "$adml" "//*[local-name()='presentation' and @id='$presentation']/*/@refId")
  [[ -n $refs ]] || fail "presentation \"$presentation\" of policy \"$policy\" shows nothing"
  for ref in $refs; do
    grep -qxF "$ref" <<<"$elements" || fail "presentation \"$presentation\" shows \"$ref\", no element of policy \"$policy\""
  done
done

if [[ $failed -ne 0 ]]; then
  exit 1
fi
echo "policy templates: well-formed, every string and presentation present"
