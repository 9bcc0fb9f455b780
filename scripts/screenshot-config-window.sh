#!/usr/bin/env bash
# Shows the configuration window under Xvfb and Wine at 96 and 144 dpi and saves a picture of each.
# Usage: screenshot-config-window.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR holds halvorine.scr (built here if missing); pictures go to OUT_DIR (default docs/).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/win64}
out=${2:-$repo/docs}
wine_dir=/usr/lib/wine
title="Corvandel Halvorine Screensaver"
# Both builds keep the key in the 32-bit view, where the 32-bit installer writes it.
key='HKLM\Software\Wow6432Node\Corvandel\Halvorine Screensaver'

if [ ! -f "$build/halvorine.scr" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-x86_64-w64-mingw32.cmake"
  cmake --build "$build" --target halvorine -j2
fi
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/halvorine-shots.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then "$wine_dir/wineserver" -k >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_display() {
  local n
  for n in $(seq 161 220); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 </dev/null &
      xvfb_pid=$!
      for _ in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
  done
  echo "no virtual display could be started" >&2
  exit 1
}

# One picture: a fresh prefix at the given dpi, the window shown with "/c", cropped to its frame.
shoot() {
  local dpi=$1 png=$2 geometry="" x y w h
  export WINEPREFIX="$work/prefix-$dpi" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
  "$wine_dir/wine64" wineboot --init >"$work/wineboot-$dpi.log" 2>&1 </dev/null
  # Wine's Tahoma and Marlett (package fonts-wine) stand in for those of Windows when present;
  # without it the window steps its font down to fit the wider fallback face.
  if ls /usr/share/wine/fonts/tahoma*.ttf >/dev/null 2>&1; then
    cp /usr/share/wine/fonts/tahoma*.ttf /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  "$wine_dir/wine64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >>"$work/reg.log" 2>&1 </dev/null
  # Without a window manager, Wine draws the caption and border itself when undecorated.
  "$wine_dir/wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f \
    >>"$work/reg.log" 2>&1 </dev/null
  "$wine_dir/wine64" reg add "$key" /v Root /t REG_SZ /d 'C:\Halvorine' /f >>"$work/reg.log" 2>&1 </dev/null
  # The dpi is read when the wineserver starts.
  "$wine_dir/wineserver" -w
  "$wine_dir/wine64" "$build/halvorine.scr" /c >"$work/run-$dpi.log" 2>&1 </dev/null &
  local program=$!
  for _ in $(seq 1 100); do
    geometry=$(xwininfo -name "$title" 2>/dev/null) && break
    sleep 0.2
  done
  [ -n "$geometry" ] || { echo "the window did not appear at $dpi dpi" >&2; exit 1; }
  sleep 2  # let it paint
  geometry=$(xwininfo -name "$title")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
  w=$(awk '/Width:/ {print $2}' <<<"$geometry")
  h=$(awk '/Height:/ {print $2}' <<<"$geometry")
  xwd -root -silent | convert xwd:- -crop "${w}x${h}+${x}+${y}" +repage "png:$png"
  "$wine_dir/wineserver" -k >/dev/null 2>&1 || true
  wait "$program" || true
  echo "$png: ${w}x${h} at $dpi dpi"
}

start_display
shoot 96 "$out/config-window-96dpi.png"
shoot 144 "$out/config-window-144dpi.png"
