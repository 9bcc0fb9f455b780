#!/usr/bin/env bash
# Installs what is missing, builds the module and runs it under Wine with the reference engine
# installed beside it. Usage: run.sh [--x86] [--monitors N] [switch]   (default /c; /s runs the
# screensaver)
# --x86 runs the 32-bit build (under user-mode emulation here) instead of the 64-bit one.
# Without a display it runs on a virtual one and saves a screenshot to build/demo/screenshot.png
# (after 8 seconds, 20 for the 32-bit build). --monitors 2 or 3 gives that virtual display two
# monitors (the second, 1024x768, left of the 1280x1024 primary) or three (the third above it).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=win64
screen=1280x1024
while [ $# -gt 0 ]; do
  case "$1" in
    --x86) build=win32 ;;
    --monitors)
      case "${2:-}" in
        1) screen=1280x1024 ;;
        2) screen="1280x1024+0+0*,1024x768-1024+0" ;;
        3) screen="1280x1024+0+0*,1024x768-1024+0,1024x768+0-768" ;;
        *) echo "--monitors takes 1, 2 or 3" >&2; exit 2 ;;
      esac
      shift
      ;;
    *) break ;;
  esac
  shift
done
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build" >/dev/null

demo=$root/build/demo
session=$root/scripts/wine/wine-session.sh
[ $# -gt 0 ] || set -- /c

virtual=""
if [ -z "${DISPLAY:-}" ]; then
  virtual=yes
  "$session" start "$demo" 96 "$screen"
  # shellcheck disable=SC1091
  . "$demo/session.env"
else
  "$session" prefix "$demo"
  # shellcheck disable=SC1091
  . "$demo/prefix.env"
fi

# What the installer does: Root names the install folder, in the registry view of the 32-bit installer.
install_dir="Z:$(echo "$root/build/$build" | tr / '\\')"
"$WINE_SESSION_LOADER" reg add 'HKLM\Software\Corvandel\Halvorine Screensaver' /v Root /t REG_SZ /d "$install_dir" /f /reg:32 \
  >"$demo/reg.log" 2>&1 </dev/null

if [ -z "$virtual" ]; then
  "$WINE_SESSION_LOADER" "$root/build/$build/halvorine.scr" "$@"
  exit 0
fi

"$WINE_SESSION_LOADER" "$root/build/$build/halvorine.scr" "$@" >"$demo/module.log" 2>&1 </dev/null &
# Emulated, the 32-bit engine takes several seconds more before its first frame.
if [ "$build" = win32 ]; then sleep 20; else sleep 8; fi
import -window root -display "$DISPLAY" "$demo/screenshot.png"
echo "no display here: ran on a virtual one; screenshot saved to $demo/screenshot.png"
"$session" stop "$demo"
