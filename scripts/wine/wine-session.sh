#!/usr/bin/env bash
# Starts or stops a session: a virtual display, a Wine prefix and one persistent wineserver.
# Usage: wine-session.sh start|stop DIR [DPI] [SCREEN]   (writes DIR/session.env for run-in-wine.sh)
#        wine-session.sh prefix DIR   (only makes the prefix, for a display that is already there;
#                                      writes DIR/prefix.env)
#        wine-session.sh monitors DIR MONITORS   (changes a running session's monitors)
#        wine-session.sh template DIR   (only makes the template every prefix is copied from, if it
#                                        is not there yet; its log goes to DIR)
# DPI is the screen's dots per inch in this session, 96 unless given; SCREEN its size, 1280x1024
# unless given, or a list of MONITORS: then the display is Xorg's dummy driver with one output
# per monitor. MONITORS is comma-separated WIDTHxHEIGHT+LEFT+TOP (or -LEFT, -TOP) in Windows'
# screen coordinates, the primary monitor marked with a trailing *, at 0,0; for example
# "1280x1024+0+0*,1024x768-1024+0". Programs in such a session ask for another set by writing
# it to the file $HALVORINE_MONITORS_REQUEST names (through a temporary file and a rename); the
# file is removed once the display has it.
# WINE_SESSION_ARCH=win32 makes a 32-bit Windows prefix instead of a 64-bit one.
# WINE_SESSION_WINDOWS=win10 (or another of winecfg's versions) is the Windows the prefix presents;
# a new prefix presents Windows 7.
set -eu
action=$1
dir=$2
dpi=${3:-96}
screen=${4:-1280x1024}
mkdir -p "$dir"
# Wine takes only an absolute prefix path.
dir=$(cd "$dir" && pwd)
# The display with several monitors and the service that changes them.
# shellcheck source=scripts/wine/monitors.sh
. "$(cd "$(dirname "$0")" && pwd)/monitors.sh"
env_file=$dir/session.env
prefix_env_file=$dir/prefix.env
wine_dir=/usr/lib/wine
arch=${WINE_SESSION_ARCH:-win64}
loader=$wine_dir/wine64
if [ "$arch" = win32 ]; then loader=$wine_dir/wine; fi

# Every prefix starts as a copy of one that wineboot made once for this source tree and that no
# program ever ran in: wineboot takes about a minute here, a copy seconds.
# One template for each kind of Windows.
template=$(cd "$(dirname "$0")/../.." && pwd)/build/wine-prefix-template-$arch

# Whether a 64-bit prefix lacks the 32-bit system: one made while 32-bit programs could not run
# has an empty syswow64 that wineboot does not repair, so with 32-bit Wine present it is made again.
lacks_32bit_system() {
  [ "$arch" = win64 ] && [ -f "$1/system.reg" ] && [ -x "$wine_dir/wine" ] &&
    [ ! -f "$1/drive_c/windows/syswow64/kernel32.dll" ]
}

make_template() {
  mkdir -p "$(dirname "$template")"
  (
    # Sessions start side by side: one makes the template, the others wait for it.
    flock 9
    if lacks_32bit_system "$template"; then rm -rf "$template"; fi
    if [ ! -f "$template/system.reg" ]; then
      echo "preparing the Wine prefix template in $template (once)" >&2
      rm -rf "$template.new"
      WINEPREFIX="$template.new" WINEARCH=$arch "$loader" wineboot --init >"$dir/wineboot.log" 2>&1 \
        </dev/null
      WINEPREFIX="$template.new" "$wine_dir/wineserver" -w
      mv "$template.new" "$template"
    fi
  ) 9>"$template.lock"
}

# A prefix as a copy of the template in which Wine's own programs and libraries, well over a
# gigabyte that no program here writes to, are hard links into the template: a test run makes
# several prefixes for each build, and full copies of them all filled the disk. Every other file
# (the registry, the user's folders) is a copy of its own.
copy_template() {
  local copy=$1
  cp -a --link "$template" "$copy"
  (
    cd "$copy"
    find . -type f ! \( \( -path './drive_c/windows/system32/*' -o -path './drive_c/windows/syswow64/*' \
      -o -path './drive_c/windows/winsxs/*' \) \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' \
      -o -iname '*.sys' -o -iname '*.ocx' -o -iname '*.acm' -o -iname '*.cpl' -o -iname '*.ax' \
      -o -iname '*.tlb' -o -iname '*.ds' -o -iname '*.com' \) \) -print0 |
      while IFS= read -r -d '' file; do
        cp -a --remove-destination "$template/$file" "$file"
      done
  )
}

# The prefix in DIR, made once; the variables that every Wine program of the session runs with.
prepare_prefix() {
  export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=$arch
  if lacks_32bit_system "$WINEPREFIX"; then
    echo "making the Wine prefix again: it has no 32-bit system" >&2
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    make_template
    rm -rf "$WINEPREFIX"
    copy_template "$WINEPREFIX"
  fi
  cat >"$prefix_env_file" <<ENV
export WINEPREFIX=$WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=$arch
export WINE_SESSION_LOADER=$loader
ENV
}

# What the session needs in the prefix's user registry, written straight into Wine's own text
# file while no wineserver has it open: a reg command would be a Wine start of its own, seconds
# under emulation. Wine merges a key that the file gives twice.
write_session_values() {
  "$wine_dir/wineserver" -w
  {
    # Wine reads the screen's DPI from here when the wineserver starts.
    printf '\n[Control Panel\\\\Desktop] 0\n"LogPixels"=dword:%08x\n' "$dpi"
    # No window manager runs here to confirm that a hidden window is withdrawn, so Wine would wait
    # 2 s at every window it hides; windows that it keeps from a window manager need no such word.
    printf '\n[Software\\\\Wine\\\\X11 Driver] 0\n"Managed"="N"\n'
    if [ -n "${WINE_SESSION_WINDOWS:-}" ]; then
      printf '\n[Software\\\\Wine] 0\n"Version"="%s"\n' "$WINE_SESSION_WINDOWS"
    fi
  } >>"$WINEPREFIX/user.reg"
}

stop_session() {
  if [ -f "$env_file" ]; then
    # shellcheck disable=SC1090
    . "$env_file"
    WINEPREFIX=$WINEPREFIX "$wine_dir/wineserver" -k >/dev/null 2>&1 || true
    if [ -n "${MONITORS_HELPER_PID:-}" ]; then kill "$MONITORS_HELPER_PID" 2>/dev/null || true; fi
    if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    rm -f "$env_file"
  fi
}

wait_for_display() {
  local number_file=$dir/display
  for _ in $(seq 1 100); do
    if [ -s "$number_file" ]; then
      DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "no virtual display could be started" >&2
  return 1
}

start_display() {
  if [[ $screen == *+* || $screen == *-* ]]; then
    start_monitors_display
    return
  fi
  # Xvfb picks a free display itself and reports its number, so parallel sessions never collide.
  local number_file=$dir/display
  rm -f "$number_file"
  setsid Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$number_file" \
    >"$dir/xvfb.log" 2>&1 </dev/null &
  XVFB_PID=$!
  wait_for_display
}

case "$action" in
  start)
    stop_session
    start_display
    export DISPLAY
    # Until the session is ready, what stop needs to end what was started.
    {
      echo "WINEPREFIX=$dir/prefix"
      echo "XVFB_PID=$XVFB_PID"
      echo "MONITORS_HELPER_PID=${MONITORS_HELPER_PID:-}"
    } >"$env_file"
    prepare_prefix
    write_session_values
    setsid "$wine_dir/wineserver" -p >"$dir/wineserver.log" 2>&1 </dev/null &
    {
      cat "$prefix_env_file"
      echo "export DISPLAY=$DISPLAY"
      echo "XVFB_PID=$XVFB_PID"
      if [ -n "${MONITORS_HELPER_PID:-}" ]; then
        echo "MONITORS_HELPER_PID=$MONITORS_HELPER_PID"
        echo "export HALVORINE_MONITORS_REQUEST=$MONITORS_REQUEST"
      fi
    } >"$env_file"
    ;;
  monitors)
    # shellcheck disable=SC1090
    . "$env_file"
    set_monitors "$3"
    ;;
  prefix)
    prepare_prefix
    ;;
  template)
    make_template
    ;;
  stop)
    stop_session
    ;;
  *)
    echo "usage: $0 start|stop|prefix|monitors|template DIR" >&2
    exit 2
    ;;
esac
