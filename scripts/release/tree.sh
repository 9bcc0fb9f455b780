# Release: finding the uncommitted changes a release would hide, and refusing them unless asked.
# shellcheck shell=bash

# The uncommitted changes a release would hide, as git status --short shows them: changes to
# tracked files, and untracked files that the given builds read (sources, headers, build scripts).
tree_changes() {
  local build file
  git -C "$root" status --short --untracked-files=no
  while IFS= read -r -d '' file; do
    for build in "$@"; do
      [ -d "$build" ] || continue
      # Compilers write the dependencies they find relative to the build folder.
      if grep -rqsF --include='*.make' --include='*.d' --include='*.cmake' --include='build.ninja' \
        -e "$root/$file" -e "$(realpath -m --relative-to="$build" "$root/$file")" "$build"; then
        echo "?? $file"
        break
      fi
    done
  done < <(git -C "$root" ls-files -z --others --exclude-standard)
}

special_build_text() { echo "Built from uncommitted changes to $(git -C "$root" rev-parse --short=12 HEAD)"; }

# Refuses a tree with uncommitted changes unless --allow-modified; sets tree_modified and
# tree_change_list.
check_tree() {
  tree_change_list=$(tree_changes "$@")
  tree_modified=0
  [ -n "$tree_change_list" ] || return 0
  if [ $allow_modified = 0 ]; then
    {
      echo "package.sh: $root has uncommitted changes, which the release would not show:"
      indent "$tree_change_list"
      echo "Commit them (or stash them) first, or pass --allow-modified to make a release marked as modified."
    } >&2
    exit 1
  fi
  tree_modified=1
}
