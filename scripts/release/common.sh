# Release: what every job shares: one-sentence refusals, absolute folders, temporary folders.
# shellcheck shell=bash
# Sourced by scripts/package.sh, as every file here.

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

absolute() { realpath -m -- "$1"; }

# Folders of this run, removed however it ends; the signing password lives in one of them.
temporaries=()
cleanup() {
  local folder
  for folder in "${temporaries[@]+"${temporaries[@]}"}"; do rm -rf -- "$folder"; done
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# Sets the variable NAME to a new folder made from TEMPLATE (as mktemp -d), removed at exit.
make_temporary() {
  local folder
  folder=$(mktemp -d "$2") || fail "cannot make a folder beside $(dirname "$2")"
  temporaries+=("$folder")
  printf -v "$1" '%s' "$folder"
}

indent() { printf '%s\n' "$1" | sed 's/^/  /'; }
