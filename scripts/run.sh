#!/usr/bin/env bash
# Installs what is missing, builds the module and runs it under Wine with the reference engine
# installed beside it. Usage: run.sh [--x86] [--monitors N] [switch]   (default /c; /s runs the
# screensaver)
# --x86 runs the 32-bit build (under user-mode emulation here) instead of the 64-bit one.
# Without a display it runs on a virtual one and saves a screenshot to build/demo/screenshot.png
# once the first window shows (the engine's: once it has drawn), or the module has ended.
# --monitors 2 or 3 gives that virtual display two monitors (the second, 1024x768, left of the
# 1280x1024 primary) or three (the third above it).
# Only --x86 sets up 32-bit Wine, and emulation when this kernel does not run 32-bit programs.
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
if [ "$build" = win32 ]; then
  "$root/scripts/install-deps.sh" --x86
else
  "$root/scripts/install-deps.sh"
fi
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
module=$!

# The id and name of the first named window of the display that is shown.
shown_window() {
  local id name
  while read -r id name; do
    if xwininfo -display "$DISPLAY" -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id $name"
      return 0
    fi
  done < <(xwininfo -display "$DISPLAY" -root -children 2>/dev/null |
    sed -n 's/^ *\(0x[0-9a-f]*\) "\(.*\)": .*/\1 \2/p')
  return 1
}
# Colours in the window ID: one, before the engine has drawn its first frame.
colours() {
  import -display "$DISPLAY" -window "$1" png:- 2>/dev/null | convert png:- -format %k info: 2>/dev/null || echo 0
}

# Slow here, the 32-bit engine most of all: wait generously for a window, while the module lives
# (/p and /a show none and end).
window=""
for _ in $(seq 1 600); do
  window=$(shown_window) && break
  kill -0 "$module" 2>/dev/null || break
  sleep 0.5
done
if [ -z "$window" ]; then
  echo "no window showed (the module's output: $demo/module.log)"
elif [ "${window#* }" = Ulvo ]; then
  for _ in $(seq 1 600); do
    [ "$(colours "${window%% *}")" -le 1 ] || break
    kill -0 "$module" 2>/dev/null || break
    sleep 0.5
  done
fi
# The picture painted, the engine's captions begun.
sleep 2
import -window root -display "$DISPLAY" "$demo/screenshot.png"
echo "no display here: ran on a virtual one; screenshot saved to $demo/screenshot.png"
"$session" stop "$demo"
