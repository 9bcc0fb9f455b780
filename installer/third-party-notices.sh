#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES.txt: the licences of the compiler's runtime that -static links into
# both programs, copied from the files the toolchain's Debian packages install, with the package
# each comes from. The same toolchain gives the same bytes.
# Usage: third-party-notices.sh COMPILER OUTPUT   (COMPILER: the build's C++ compiler)
set -eu
[ $# = 2 ] || { echo "usage: third-party-notices.sh COMPILER OUTPUT" >&2; exit 2; }
compiler=$1
output=$2
export LC_ALL=C

fail() {
  echo "third-party-notices.sh: $*" >&2
  exit 1
}

# What the linker takes from the toolchain into halvorine.scr and Ulvo.exe (its map file names
# these archive members), by the component whose licence covers them.
components=(
  "mingw-w64 runtime: start-up code and C runtime (crt2u.o, libmingw32, libmingwex, libmsvcrt), winpthreads (libpthread)|crt2u.o libmingw32.a libmingwex.a libmsvcrt.a libpthread.a"
  "GCC runtime libraries: libstdc++, libgcc (with libgcc_eh, crtbegin.o and crtend.o), libssp|libstdc++.a libgcc.a libgcc_eh.a crtbegin.o crtend.o libssp.a"
)

# The Debian package that installed FILE.
package_of() {
  local owner
  owner=$(dpkg-query -S "$1" 2>/dev/null | head -1) ||
    fail "no Debian package installed $1: the notices are taken from the toolchain's Debian packages."
  owner=${owner%%: *}
  echo "${owner%%:*}"
}

command -v "$compiler" >/dev/null 2>&1 || fail "the compiler $compiler is not installed."
body=$(mktemp)
trap 'rm -f "$body"' EXIT
sections=()
{
  echo "Third-party notices of Halvorine Screensaver"
  echo
  echo "halvorine.scr and Ulvo.exe are linked statically with these parts of their compiler's runtime."
  echo "Their licences follow, as the Debian packages of the toolchain ($(basename "$compiler")) give them."
  echo
  for component in "${components[@]}"; do
    what=${component%%|*}
    packages=()
    for file in ${component#*|}; do
      path=$(realpath -e -- "$("$compiler" -print-file-name="$file")" 2>/dev/null) ||
        fail "$compiler has no $file, which the programs link."
      package=$(package_of "$path")
      packages+=("$package")
    done
    # Each package keeps its licence in /usr/share/doc/PACKAGE/copyright, where several link to
    # one shared folder.
    licences=()
    for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
      licence=$(realpath -e -- "/usr/share/doc/$package/copyright" 2>/dev/null) ||
        fail "the Debian package $package has no /usr/share/doc/$package/copyright."
      licences+=("$licence|$package")
    done
    echo "- $what"
    for entry in $(printf '%s\n' "${licences[@]}" | sort -u); do
      echo "  from the Debian package ${entry#*|}: ${entry%|*}"
      case " ${sections[*]-} " in *" ${entry%|*} "*) ;; *) sections+=("${entry%|*}") ;; esac
    done
  done
  # The GCC runtime libraries are under the GPL version 3 with the runtime library exception,
  # whose text their copyright file holds; the GPL itself it leaves to Debian's common licences.
  for licence in "${sections[@]}"; do
    if grep -q '/usr/share/common-licenses/GPL-3' "$licence" && grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$licence"; then
      [ -f /usr/share/common-licenses/GPL-3 ] || fail "/usr/share/common-licenses/GPL-3 is missing (Debian package base-files)."
      gpl=yes
    fi
  done
  if [ "${gpl:-}" = yes ]; then
    package=$(package_of /usr/share/common-licenses/GPL-3)
    echo "- the GNU General Public License version 3, which the GCC runtime libraries' licence names"
    echo "  from the Debian package $package: /usr/share/common-licenses/GPL-3"
    sections+=(/usr/share/common-licenses/GPL-3)
  fi
  for licence in "${sections[@]}"; do
    echo
    echo "=============================================================================="
    echo "$licence"
    echo "=============================================================================="
    echo
    cat "$licence"
  done
} >"$body"
mkdir -p "$(dirname "$output")"
mv "$body" "$output"
chmod 644 "$output"
