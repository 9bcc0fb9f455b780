#!/usr/bin/env bash
# Checks that the newest section of the change log is the version being built.
# Usage: changelog-version.sh VERSION CHANGELOG
set -u
version=$1
changelog=$2
newest=$(sed -n -E 's/^## \[?([0-9]+\.[0-9]+\.[0-9]+)\]?.*/\1/p' "$changelog" | head -1)
if [ -z "$newest" ]; then
  echo "FAIL $changelog has no section '## [x.y.z]'"
  exit 1
fi
if [ "$newest" != "$version" ]; then
  echo "FAIL the newest section of $changelog is $newest, but CMakeLists.txt builds $version:" \
    "add a section for $version"
  exit 1
fi
echo "ok $changelog: newest section $newest"
