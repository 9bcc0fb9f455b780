# Release: the reproducibility run, HEAD released in two new clones and compared.
# shellcheck shell=bash

# Builds HEAD twice, in two new clones at different paths, at different times.
check_reproducible() {
  local base commit n
  commit=$(git -C "$root" rev-parse HEAD)
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "note: uncommitted changes are not part of the check, which builds $commit"
  fi
  base=$(mktemp -d "${TMPDIR:-/tmp}/halvorine-reproducible.XXXXXX")
  local clones=("$base/1" "$base/second/clone/at/another/depth")
  for n in 0 1; do
    mkdir -p "$(dirname "${clones[$n]}")"
    git clone -q --no-checkout "$root" "${clones[$n]}"
    git -C "${clones[$n]}" checkout -q "$commit"
    echo "== build $((n + 1)) of $commit in ${clones[$n]} (log: $base/build$((n + 1)).log)"
    if ! (cd "${clones[$n]}" && unset SOURCE_DATE_EPOCH && bash scripts/package.sh) >"$base/build$((n + 1)).log" 2>&1; then
      tail -30 "$base/build$((n + 1)).log"
      echo "build $((n + 1)) failed; everything is in $base"
      return 1
    fi
  done
  if compare_releases "${clones[0]}/build/dist" "${clones[1]}/build/dist"; then
    for n in 0 1; do
      echo "SHA256SUMS of build $((n + 1)):"
      cat "${clones[$n]}/build/dist/SHA256SUMS"
    done
    rm -rf "$base"
  else
    echo "both builds are kept in $base"
    return 1
  fi
}
