#!/usr/bin/env bash
# Sets up 32-bit Wine for the 32-bit build and its tests; the 64-bit build never needs it.
# Runs as root or through sudo; safe to run every time.
#  - the i386 architecture and wine32:i386, matching the installed wine64;
#  - only when the kernel cannot run a 32-bit x86 program itself (a tiny one is tried): qemu-user
#    10 from the release's backports suite (the release's own qemu 7.2 treats Wine's fixed-address
#    reservations as hints and 32-bit Wine stops with "failed to map the shared user data"), from
#    the Debian mirror the machine's apt sources already name, registered with binfmt_misc as
#    qemu-i386 for 32-bit x86 programs, again on every run, as a registration does not survive a
#    restart. It says what it registers and how to remove it. A handler of 32-bit x86 programs
#    that it did not make is left alone, with a message.
# A Wine prefix made before this ran has an empty syswow64; scripts/wine/wine-session.sh rebuilds it.
#
# Sourced (by its test), it only defines its functions. HALVORINE_BINFMT_DIR names the binfmt_misc
# folder (default /proc/sys/fs/binfmt_misc); HALVORINE_X86_PROBE a program to run instead of the
# probe, whose success means "the kernel runs 32-bit x86 programs itself".
set -eu

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
# Other apt runs on the same machine hold the lock for a while: wait for it instead of failing.
apt_get=(apt-get -q -o DPkg::Lock::Timeout=900)

qemu=/usr/bin/qemu-i386
binfmt=${HALVORINE_BINFMT_DIR:-/proc/sys/fs/binfmt_misc}
entry=$binfmt/qemu-i386
# The entry this script makes for 32-bit x86 ELF programs, as binfmt_misc lists it. O: open the
# program for qemu (runs programs that can be executed but not read); P: keep argv[0]; F: qemu is
# opened now, so it also works inside other mount namespaces.
magic=7f454c4601010100000000000000000002000300
mask=fffffffffffefe00fffffffffffffffffeffffff
flags=POF
removal="echo -1 > $entry (as root)"

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The version of qemu-user is 10 or newer.
qemu_recent() {
  local version
  version=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null) || return 1
  dpkg --compare-versions "$version" ge 1:10
}

# The bytes of a static 32-bit x86 program that exits with 0 when the kernel reports the machine
# "x86_64", 1 otherwise: an emulator such as qemu-i386 reports "i686". Byte 9 of its identity, a
# padding byte the kernel ignores, is 1: the usual binfmt_misc entries for 32-bit x86 programs
# (this script's too) require 0 there, so none of them takes it and the kernel alone decides.
# (Under "linux32" a 64-bit kernel reports "i686" too: run this without it.)
#   sub esp, 400 / mov ebx, esp / mov eax, 122 (uname) / int 0x80
#   xor ebx, ebx / cmp byte [esp + 260], 'x' (machine) / je +1 / inc ebx
#   mov eax, 1 (exit) / int 0x80
write_probe() {
  local header program code
  header='\177ELF\001\001\001\000\000\001\000\000\000\000\000\000'
  # ET_EXEC, EM_386, version 1, entry 0x08048054, program headers at 52; 52-byte header, one
  # 32-byte program header.
  header+='\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000'
  header+='\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000'
  # PT_LOAD of the whole file (119 bytes) at 0x08048000, readable and executable.
  program='\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010'
  program+='\167\000\000\000\167\000\000\000\005\000\000\000\000\020\000\000'
  code='\201\354\220\001\000\000\211\343\270\172\000\000\000\315\200'
  code+='\061\333\200\274\044\004\001\000\000\170\164\001\103'
  code+='\270\001\000\000\000\315\200'
  # shellcheck disable=SC2059 # the octal escapes are the format
  printf "$header$program$code" >"$1"
  chmod 755 "$1"
}

# Whether the kernel runs 32-bit x86 programs itself, by running the probe.
kernel_runs_x86() {
  local folder status=0
  if [ -n "${HALVORINE_X86_PROBE:-}" ]; then
    "$HALVORINE_X86_PROBE" >/dev/null 2>&1
    return
  fi
  folder=$(mktemp -d "${TMPDIR:-/tmp}/halvorine-x86-probe.XXXXXX")
  # A folder mounted noexec would fail every program: that says nothing about the kernel.
  cp /bin/true "$folder/true"
  if ! "$folder/true" 2>/dev/null; then
    rm -rf "$folder"
    echo "cannot run programs in ${TMPDIR:-/tmp} (mounted noexec?): set TMPDIR to a folder that can, and run this again" >&2
    exit 1
  fi
  write_probe "$folder/probe"
  "$folder/probe" >/dev/null 2>&1 || status=$?
  rm -rf "$folder"
  return $status
}

# The value of the line "KEY value" of the binfmt_misc entry ENTRY.
entry_field() {
  sed -n "s/^$2 //p" "$1" | head -n 1
}

# Whether the entry ENTRY is this script's own: enabled, with its interpreter, flags and pattern.
ours() {
  [ -f "$1" ] && grep -qx enabled "$1" && [ "$(entry_field "$1" interpreter)" = "$qemu" ] &&
    [ "$(entry_field "$1" flags:)" = "$flags" ] && [ "$(entry_field "$1" offset)" = 0 ] &&
    [ "$(entry_field "$1" magic)" = "$magic" ] && [ "$(entry_field "$1" mask)" = "$mask" ]
}

# Whether the enabled entry ENTRY takes an ordinary 32-bit x86 program, an executable or a
# position-independent one. Bytes past the start of the header that is the same in all of them
# count as matching: an entry that looks that far is meant for such programs.
takes_x86() {
  local file=$1 offset pattern bits header i byte want keep
  grep -qx enabled "$file" || return 1
  offset=$(entry_field "$file" offset)
  pattern=$(entry_field "$file" magic)
  bits=$(entry_field "$file" mask)
  # Entries by file name extension take no program by its content.
  [ -n "$pattern" ] && [ -n "$offset" ] || return 1
  for header in 7f454c460101010000000000000000000200030001000000 \
    7f454c460101010000000000000000000300030001000000; do
    for ((i = 0; i < ${#pattern} / 2; i++)); do
      byte=$((offset + i))
      [ "$byte" -lt $((${#header} / 2)) ] || break
      want=$((16#${pattern:i*2:2}))
      keep=255
      [ -z "$bits" ] || keep=$((16#${bits:i*2:2}))
      [ $(((16#${header:byte*2:2}) & keep)) -eq $((want & keep)) ] || continue 2
    done
    return 0
  done
  return 1
}

# The enabled entries other than this script's own that take 32-bit x86 programs, one
# "NAME (interpreter PATH)" a line.
other_x86_handlers() {
  local file
  for file in "$binfmt"/*; do
    case "$(basename "$file")" in register | status) continue ;; esac
    [ -f "$file" ] || continue
    [ "$file" = "$entry" ] && ours "$file" && continue
    takes_x86 "$file" || continue
    echo "$(basename "$file") (interpreter $(entry_field "$file" interpreter))"
  done
}

install_qemu() {
  qemu_recent && return 0
  add_backports_suite
  $sudo "${apt_get[@]}" update </dev/null
  # Only qemu-user comes from backports; everything else stays on the release.
  $sudo "${apt_get[@]}" install -y --no-install-recommends -t "$backports" qemu-user </dev/null
}

# Registers the entry above, in the form binfmt_misc's register file takes.
register() {
  if [ ! -f "$binfmt/register" ]; then
    $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
  fi
  local bytes='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local bits='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":qemu-i386:M::$bytes:$bits:$qemu:$flags" | $sudo tee "$binfmt/register" >/dev/null
}

# Decides, says and does what 32-bit x86 programs need here: nothing when the kernel runs them or
# a handler that this script did not make does, else qemu-i386 (installed first when missing or
# too old). Fails when they cannot run and something not ours stands in the way.
set_up_emulation() {
  local others
  if kernel_runs_x86; then
    if ours "$entry"; then
      echo "this kernel runs 32-bit x86 programs itself, yet $qemu is registered for them (binfmt_misc entry qemu-i386, made by this script earlier), so they run emulated, more slowly: remove it with: $removal"
    else
      echo "this kernel runs 32-bit x86 programs itself: no emulation set up"
    fi
    return 0
  fi
  if [ -f "$binfmt/status" ] && ! grep -qx enabled "$binfmt/status"; then
    echo "this kernel does not run 32-bit x86 programs itself, and binfmt_misc, through which they would run under emulation, is turned off ($binfmt/status): left as it is. The 32-bit build cannot run until it is turned on (echo 1 > $binfmt/status, as root) and this runs again." >&2
    return 1
  fi
  others=$(other_x86_handlers)
  if [ -n "$others" ]; then
    echo "this kernel does not run 32-bit x86 programs itself; they run through the binfmt_misc entry $(echo "$others" | paste -sd, - | sed 's/,/, /g'), which this script did not make: left as it is, and qemu-i386 not registered"
    return 0
  fi
  if [ -e "$entry" ] && ! ours "$entry"; then
    echo "this kernel does not run 32-bit x86 programs itself, and the binfmt_misc entry qemu-i386 there is not the one this script makes ($(tr '\n' ' ' <"$entry" | sed 's/ $//')): left as it is. The 32-bit build cannot run until it is removed (echo -1 > $entry, as root) and this runs again." >&2
    return 1
  fi
  if ours "$entry"; then
    if qemu_recent; then
      echo "32-bit x86 programs run under $qemu (binfmt_misc entry qemu-i386, until the next restart); remove it with: $removal"
      return 0
    fi
    # The entry holds the old qemu open (flag F): register the new one.
    install_qemu
    echo -1 | $sudo tee "$entry" >/dev/null
  else
    install_qemu
  fi
  register
  echo "registered $qemu as the handler of every 32-bit x86 program (binfmt_misc entry qemu-i386, until the next restart), as this kernel does not run them itself; remove it with: $removal"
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

# After the emulation, so that the maintainer scripts of the i386 packages can run.
install_wine32() {
  installed wine32:i386 && return 0
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo "${apt_get[@]}" update </dev/null
  $sudo "${apt_get[@]}" install -y --no-install-recommends wine32:i386 </dev/null
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  export DEBIAN_FRONTEND=noninteractive
  # shellcheck source=/dev/null
  . /etc/os-release
  codename=${VERSION_CODENAME:?no release code name in /etc/os-release}
  backports=$codename-backports
  backports_list=/etc/apt/sources.list.d/$backports.sources
  set_up_emulation
  install_wine32
fi
