#!/usr/bin/env bash
# Installs what is missing, builds the 64-bit module and runs it under Wine with the reference
# engine installed beside it. Usage: run.sh [switch]   (default /c; /s runs the screensaver)
# Without a display it runs on a virtual one and saves a screenshot to build/demo/screenshot.png.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" win64 >/dev/null

demo=$root/build/demo
mkdir -p "$demo"
export WINEPREFIX=$demo/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wine=/usr/lib/wine/wine64
[ $# -gt 0 ] || set -- /c

xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display itself and reports its number.
  rm -f "$demo/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$demo/display" >"$demo/xvfb.log" 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$demo/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(tr -d '[:space:]' <"$demo/display")"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "preparing the Wine prefix in $WINEPREFIX (once)"
  "$wine" wineboot --init >"$demo/wineboot.log" 2>&1 </dev/null
  /usr/lib/wine/wineserver -w
fi
# What the installer does: Root names the install folder, in the registry view of the 32-bit installer.
install_dir="Z:$(echo "$root/build/win64" | tr / '\\')"
"$wine" reg add 'HKLM\Software\Corvandel\Halvorine Screensaver' /v Root /t REG_SZ /d "$install_dir" /f /reg:32 \
  >"$demo/reg.log" 2>&1 </dev/null

if [ -z "$xvfb_pid" ]; then
  "$wine" "$root/build/win64/halvorine.scr" "$@"
  exit 0
fi

"$wine" "$root/build/win64/halvorine.scr" "$@" >"$demo/module.log" 2>&1 </dev/null &
sleep 8
import -window root -display "$DISPLAY" "$demo/screenshot.png"
echo "no display here: ran on a virtual one; screenshot saved to $demo/screenshot.png"
/usr/lib/wine/wineserver -k || true
kill "$xvfb_pid" 2>/dev/null || true
