#!/usr/bin/env bash
# Sets up 32-bit Wine under user-mode emulation, so the 32-bit build runs here: this kernel does
# not run 32-bit Linux programs itself. Runs as root (or through sudo); safe to run every time.
#  - qemu-user 10 from the release's backports suite (the release's own qemu 7.2 treats Wine's
#    fixed-address reservations as hints and 32-bit Wine stops with "failed to map the shared
#    user data"), from the Debian mirror the machine's apt sources already name;
#  - qemu-i386 registered for 32-bit x86 programs with binfmt_misc on every run, because a
#    registration does not survive a restart;
#  - the i386 architecture and wine32:i386, matching the installed wine64.
# A Wine prefix made before this ran has an empty syswow64; scripts/wine/wine-session.sh rebuilds it.
set -eu

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
export DEBIAN_FRONTEND=noninteractive
# Other apt runs on the same machine hold the lock for a while: wait for it instead of failing.
apt_get=(apt-get -q -o DPkg::Lock::Timeout=900)

# shellcheck source=/dev/null
. /etc/os-release
codename=${VERSION_CODENAME:?no release code name in /etc/os-release}
backports=$codename-backports
backports_list=/etc/apt/sources.list.d/$backports.sources
qemu=/usr/bin/qemu-i386
binfmt=/proc/sys/fs/binfmt_misc

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The version of qemu-user is 10 or newer.
qemu_recent() {
  local version
  version=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null) || return 1
  dpkg --compare-versions "$version" ge 1:10
}

# The mirror of the Debian archive and its key, as the existing sources give them for the release
# itself: first the deb822 .sources files, then the one-line format.
# Prints "URI KEYRING" (KEYRING may be empty).
debian_mirror() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # One stanza per paragraph; pick one of type deb whose suites include the release itself.
    awk -v suite="$codename" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && enabled != "no" && uri != "") {
          print uri, keyring; found = 1; exit
        }
        types = suites = uri = keyring = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      tolower($1) == "types:" { $1 = ""; types = substr($0, 2) }
      tolower($1) == "suites:" { $1 = ""; suites = substr($0, 2) }
      tolower($1) == "uris:" { uri = $2 }
      tolower($1) == "signed-by:" { keyring = $2 }
      tolower($1) == "enabled:" { enabled = tolower($2) }
      END { if (!found) flush() }
    ' "$file" | head -n 1 | grep . && return 0
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    # deb [options] URI suite components...
    sed -e 's/\[[^]]*\]//' "$file" |
      awk -v suite="$codename" '$1 == "deb" && $3 == suite { print $2; exit }' | grep . && return 0
  done
  return 1
}

add_backports_suite() {
  # Already named by some source: nothing to add.
  if grep -rqsE "(^|[[:space:]])$backports([[:space:]]|$)" /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
    return 0
  fi
  local mirror uri keyring
  mirror=$(debian_mirror) || { echo "no Debian mirror for $codename found in the apt sources" >&2; return 1; }
  read -r uri keyring <<<"$mirror"
  echo "adding the $backports suite from $uri"
  {
    echo "Types: deb"
    echo "URIs: $uri"
    echo "Suites: $backports"
    echo "Components: main"
    [ -z "$keyring" ] || echo "Signed-By: $keyring"
  } | $sudo tee "$backports_list" >/dev/null
}

install_qemu() {
  qemu_recent && return 0
  add_backports_suite
  $sudo "${apt_get[@]}" update </dev/null
  # Only qemu-user comes from backports; everything else stays on the release.
  $sudo "${apt_get[@]}" install -y --no-install-recommends -t "$backports" qemu-user </dev/null
}

# After the registration, so that the maintainer scripts of the i386 packages can run.
install_wine32() {
  installed wine32:i386 && return 0
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo "${apt_get[@]}" update </dev/null
  $sudo "${apt_get[@]}" install -y --no-install-recommends wine32:i386 </dev/null
}

# The binfmt_misc entry for 32-bit x86 ELF programs. O: open the program for qemu (runs programs
# that can be executed but not read); P: keep argv[0]; F: qemu is opened now, so it also works
# inside other mount namespaces. Any other entry is left as it is.
register_qemu_i386() {
  if [ ! -f "$binfmt/register" ]; then
    $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
  fi
  local entry=$binfmt/qemu-i386
  if [ -f "$entry" ]; then
    if grep -qx enabled "$entry" && grep -qx "interpreter $qemu" "$entry" && grep -qx "flags: POF" "$entry"; then
      return 0
    fi
    # Ours by name but different: replace it.
    echo -1 | $sudo tee "$entry" >/dev/null
  fi
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":qemu-i386:M::$magic:$mask:$qemu:OPF" | $sudo tee "$binfmt/register" >/dev/null
  echo "registered $qemu for 32-bit x86 programs"
}

install_qemu
register_qemu_i386
install_wine32
