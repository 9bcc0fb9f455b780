# Release: comparing two releases, naming the first difference down to a table or a member.
# shellcheck shell=bash

# Names the first difference between the releases A and B, down to the file inside a package or
# zip. It writes nothing but a temporary folder, which it removes.
compare_releases() {
  local a b file names
  a=$(absolute "$1")
  b=$(absolute "$2")
  [ -d "$a" ] || fail "$a is not a folder"
  [ -d "$b" ] || fail "$b is not a folder"
  # The checksums last, so that the file they differ for is named.
  names=$( (cd "$a" && find . -type f -printf '%P\n'; cd "$b" && find . -type f -printf '%P\n') |
    sort -u | sed '/^SHA256SUMS$/d')
  [ -f "$a/SHA256SUMS" ] || [ -f "$b/SHA256SUMS" ] && names="$names SHA256SUMS"
  for file in $names; do
    if [ ! -f "$a/$file" ] || [ ! -f "$b/$file" ]; then
      echo "DIFFERENT: $file is in only one of $a and $b"
      return 1
    fi
    if ! cmp -s "$a/$file" "$b/$file"; then
      echo "DIFFERENT: $file: $(cmp "$a/$file" "$b/$file" 2>&1 | head -1)"
      explain_difference "$a/$file" "$b/$file" || true
      return 1
    fi
  done
  echo "identical releases: $a and $b ($(echo "$names" | wc -w) files)"
}

# A and B are absolute; msiinfo writes a table's streams into a folder of the current one.
explain_difference() {
  local a=$1 b=$2 tmp member table
  make_temporary tmp "${TMPDIR:-/tmp}/halvorine-compare.XXXXXX"
  mkdir "$tmp/a" "$tmp/b"
  case "$a" in
    *.zip)
      (cd "$tmp/a" && unzip -q "$a") && (cd "$tmp/b" && unzip -q "$b")
      for member in $(cd "$tmp/a" && find . -type f -printf '%P\n' | sort); do
        cmp -s "$tmp/a/$member" "$tmp/b/$member" || echo "  first different member: $member"
      done
      ;;
    *.msi)
      for table in $(msiinfo tables "$a"); do
        if ! cmp -s <(cd "$tmp/a" && msiinfo export "$a" "$table") <(cd "$tmp/b" && msiinfo export "$b" "$table"); then
          echo "  different table: $table"
        fi
      done
      if msiinfo extract "$a" halvorine.cab >"$tmp/a.cab" && msiinfo extract "$b" halvorine.cab >"$tmp/b.cab"; then
        cmp -s "$tmp/a.cab" "$tmp/b.cab" || echo "  different cabinet (programs or their times)"
      else
        echo "  (no cabinet halvorine.cab to compare)"
      fi
      ;;
  esac
  rm -rf "$tmp"
}
