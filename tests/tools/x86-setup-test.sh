#!/usr/bin/env bash
# What the 32-bit set-up decides about the binfmt_misc handler of 32-bit x86 programs, against a
# folder standing in for /proc/sys/fs/binfmt_misc, with the probe's answer given and nothing
# installed; and that the probe itself is a 32-bit x86 program that tells emulation apart and that
# the usual handler does not take.
# Usage: x86-setup-test.sh INSTALL_X86_EMULATION_SH WORK_DIR
set -u
script=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
status=0
failed() {
  echo "FAIL $*"
  status=1
}

# What registering qemu-i386 writes, spelled out here as binfmt_misc takes it.
registration=':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:POF'
i386_magic=7f454c4601010100000000000000000002000300
i386_mask=fffffffffffefe00fffffffffffffffffeffffff

# Writes the entry KIND as binfmt_misc lists it into the folder DIR.
entry() {
  local dir=$1 kind=$2
  case "$kind" in
    ours) printf 'enabled\ninterpreter /usr/bin/qemu-i386\nflags: POF\noffset 0\nmagic %s\nmask %s\n' \
      "$i386_magic" "$i386_mask" >"$dir/qemu-i386" ;;
    ours-disabled) printf 'disabled\ninterpreter /usr/bin/qemu-i386\nflags: POF\noffset 0\nmagic %s\nmask %s\n' \
      "$i386_magic" "$i386_mask" >"$dir/qemu-i386" ;;
    same-name) printf 'enabled\ninterpreter /usr/libexec/qemu-binfmt/i386-binfmt-P\nflags: PF\noffset 0\nmagic %s\nmask %s\n' \
      "$i386_magic" "$i386_mask" >"$dir/qemu-i386" ;;
    other-name) printf 'enabled\ninterpreter /usr/local/bin/box86\nflags: \noffset 0\nmagic %s\nmask %s\n' \
      "$i386_magic" "$i386_mask" >"$dir/box86" ;;
    # Position-independent programs only, without a mask.
    pie-only) printf 'enabled\ninterpreter /opt/x86/run\nflags: F\noffset 16\nmagic 03000300\n' >"$dir/x86-pie" ;;
    other-disabled) printf 'disabled\ninterpreter /usr/local/bin/box86\nflags: \noffset 0\nmagic %s\nmask %s\n' \
      "$i386_magic" "$i386_mask" >"$dir/box86" ;;
    arm) printf 'enabled\ninterpreter /usr/bin/qemu-arm\nflags: POF\noffset 0\nmagic 7f454c4601010100000000000000000002002800\nmask ffffffffffffff00fffffffffffffffffeffffff\n' \
      >"$dir/qemu-arm" ;;
    extension) printf 'enabled\ninterpreter /usr/bin/wine\nflags: \nextension .exe\n' >"$dir/exe" ;;
    off) echo disabled >"$dir/status" ;;
  esac
}

# Each case: name | the kernel runs 32-bit programs | entries | qemu installed is recent |
# exit status | what is written to register (nothing, qemu-i386) | the qemu-i386 entry afterwards
# (absent, kept, removed: "-1" written to it) | qemu installed | words of the message.
cases=(
  "native, nothing there|yes||yes|0|nothing|absent|no|runs 32-bit x86 programs itself: no emulation set up"
  "native, ours from earlier|yes|ours|yes|0|nothing|kept|no|remove it with: echo -1 > ENTRY (as root)"
  "native, someone else's|yes|same-name other-name|yes|0|nothing|kept|no|runs 32-bit x86 programs itself"
  "emulated, nothing there|no||no|0|qemu-i386|absent|yes|registered /usr/bin/qemu-i386 as the handler of every 32-bit x86 program (binfmt_misc entry qemu-i386, until the next restart), as this kernel does not run them itself; remove it with: echo -1 > ENTRY (as root)"
  "emulated, handlers of other programs only|no|arm extension other-disabled|yes|0|qemu-i386|absent|no|registered /usr/bin/qemu-i386"
  "emulated, ours|no|ours|yes|0|nothing|kept|no|32-bit x86 programs run under /usr/bin/qemu-i386 (binfmt_misc entry qemu-i386, until the next restart); remove it with: echo -1 > ENTRY (as root)"
  "emulated, ours with an old qemu|no|ours|no|0|qemu-i386|removed|yes|registered /usr/bin/qemu-i386"
  "emulated, same name, someone else's|no|same-name|yes|0|nothing|kept|no|through the binfmt_misc entry qemu-i386 (interpreter /usr/libexec/qemu-binfmt/i386-binfmt-P), which this script did not make: left as it is"
  "emulated, same name, disabled|no|ours-disabled|yes|1|nothing|kept|no|the binfmt_misc entry qemu-i386 there is not the one this script makes (disabled interpreter /usr/bin/qemu-i386"
  "emulated, another name|no|other-name|yes|0|nothing|absent|no|through the binfmt_misc entry box86 (interpreter /usr/local/bin/box86), which this script did not make: left as it is"
  "emulated, another name beside ours|no|ours other-name|yes|0|nothing|kept|no|through the binfmt_misc entry box86"
  "emulated, position-independent programs only|no|pie-only|yes|0|nothing|absent|no|through the binfmt_misc entry x86-pie (interpreter /opt/x86/run)"
  "emulated, binfmt_misc off|no|ours off|yes|1|nothing|kept|no|is turned off (DIR/status): left as it is"
)
n=0
for case in "${cases[@]}"; do
  IFS='|' read -r name native entries recent want_status want_register want_entry want_install words <<<"$case"
  n=$((n + 1))
  status_before=$status
  dir=$work/$n/binfmt_misc
  mkdir -p "$dir"
  : >"$dir/register"
  echo enabled >"$dir/status"
  for kind in $entries; do entry "$dir" "$kind"; done
  before=$(cat "$dir/qemu-i386" 2>/dev/null)
  probe=/bin/false
  [ "$native" = no ] || probe=/bin/true
  # The script's functions, with apt and the probe left out.
  (
    export HALVORINE_BINFMT_DIR=$dir HALVORINE_X86_PROBE=$probe
    # shellcheck source=/dev/null
    . "$script"
    set +e
    # shellcheck disable=SC2034,SC2317 # read and called by the script's functions
    {
      sudo=""
      backports=bookworm-backports
      qemu_recent() { [ "$recent" = yes ]; }
      add_backports_suite() { :; }
      apt_record() { echo "apt-get $*" >>"$work/$n/apt"; }
      apt_get=(apt_record)
    }
    set_up_emulation
  ) >"$work/$n/output" 2>&1
  got_status=$?
  words=${words//ENTRY/$dir/qemu-i386}
  words=${words//DIR/$dir}
  [ "$got_status" = "$want_status" ] || failed "$name: exit $got_status, not $want_status"
  grep -qF -- "$words" "$work/$n/output" || failed "$name: the message does not say: $words"
  case "$want_register" in
    nothing) [ ! -s "$dir/register" ] || failed "$name: registered $(cat "$dir/register")" ;;
    qemu-i386) [ "$(cat "$dir/register")" = "$registration" ] || failed "$name: registered \"$(cat "$dir/register")\", not qemu-i386" ;;
  esac
  case "$want_entry" in
    absent) [ ! -e "$dir/qemu-i386" ] || failed "$name: an entry qemu-i386 made" ;;
    kept) [ "$(cat "$dir/qemu-i386" 2>/dev/null)" = "$before" ] || failed "$name: the entry qemu-i386 changed" ;;
    removed) [ "$(cat "$dir/qemu-i386" 2>/dev/null)" = -1 ] || failed "$name: the entry qemu-i386 not removed" ;;
  esac
  if [ "$want_install" = yes ]; then
    grep -q -- "install -y --no-install-recommends -t bookworm-backports qemu-user" "$work/$n/apt" 2>/dev/null ||
      failed "$name: qemu-user not installed from backports"
  else
    [ ! -f "$work/$n/apt" ] || failed "$name: apt-get run: $(cat "$work/$n/apt")"
  fi
  if [ "$status" = "$status_before" ]; then
    echo "ok $name"
  else
    sed 's/^/  | /' "$work/$n/output"
  fi
done

# The probe: a 32-bit x86 program that qemu-i386 runs and that says it ran emulated (qemu reports
# the machine "i686"), and that the usual entry for 32-bit x86 programs does not take, so that
# where it is registered the kernel alone answers: exit 0 (it runs them) or it cannot run the
# probe (126), never the emulator's 1.
(
  # shellcheck source=/dev/null
  . "$script"
  write_probe "$work/probe"
) || failed "writing the probe"
if command -v qemu-i386 >/dev/null; then
  qemu-i386 "$work/probe"
  code=$?
  [ $code = 1 ] || failed "the probe under qemu-i386: exit $code, not 1 (emulated)"
else
  echo "skipped: running the probe under qemu-i386 (not installed)"
fi
probe_header=$(od -An -tx1 -N20 "$work/probe" | tr -d ' \n')
taken=1
for ((i = 0; i < 20; i++)); do
  [ $((16#${probe_header:i*2:2} & 16#${i386_mask:i*2:2})) = $((16#${i386_magic:i*2:2} & 16#${i386_mask:i*2:2})) ] || taken=0
done
[ $taken = 0 ] || failed "the entry for 32-bit x86 programs takes the probe"
"$work/probe" 2>/dev/null
code=$?
case $code in
  0) echo "this kernel runs 32-bit x86 programs itself" ;;
  126) echo "this kernel does not run 32-bit x86 programs itself" ;;
  *) failed "the probe run here: exit $code: a handler took it" ;;
esac
exit $status
