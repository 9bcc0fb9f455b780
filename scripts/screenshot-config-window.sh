#!/usr/bin/env bash
# Shows the configuration window under Wine at 96 and 144 dpi and saves a picture of each.
# Usage: screenshot-config-window.sh [BUILD_DIR] [OUT_DIR] [--policy]
#   BUILD_DIR holds halvorine.scr (built here if missing); pictures go to OUT_DIR (default docs/).
#   --policy: only one picture, at 96 dpi, with settings an organisation sets by Group Policy.
# Installs what is missing first, as the other commands do.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/win64}
out=${2:-$repo/docs}
session_script=$repo/scripts/wine/wine-session.sh
title="Corvandel Halvorine Screensaver"
# Group Policy writes in the native view.
policy_key='HKLM\Software\Policies\Corvandel\Halvorine Screensaver'

"$repo/scripts/install-deps.sh"
if [ ! -f "$build/halvorine.scr" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-x86_64-w64-mingw32.cmake"
  cmake --build "$build" --target halvorine -j2
fi
# A 32-bit build's module needs 32-bit Wine.
case "$(file -b "$build/halvorine.scr")" in
  "PE32 "*) "$repo/scripts/install-deps.sh" --x86 ;;
esac
mkdir -p "$out"
session=
cleanup() {
  if [ -n "$session" ]; then "$session_script" stop "$session"; fi
}
trap cleanup EXIT

# One picture: the session of that dpi (its own display and prefix, kept in the build folder),
# the window shown with "/c", cropped to its frame.
shoot() {
  local dpi=$1 png=$2 policy=${3:-} geometry="" x y w h
  session=$build/screenshot-$dpi
  "$session_script" start "$session" "$dpi"
  # shellcheck disable=SC1091
  . "$session/session.env"
  # Wine's Tahoma and Marlett (package fonts-wine) stand in for those of Windows when present;
  # without it the window steps its font down to fit the wider fallback face.
  if ls /usr/share/wine/fonts/tahoma*.ttf >/dev/null 2>&1; then
    cp /usr/share/wine/fonts/tahoma*.ttf /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  # Both builds keep the key in the 32-bit view, where the 32-bit installer writes it.
  "$WINE_SESSION_LOADER" reg add 'HKLM\Software\Corvandel\Halvorine Screensaver' /v Root /t REG_SZ \
    /d 'C:\Halvorine' /f /reg:32 >"$session/shot-reg.log" 2>&1 </dev/null
  if [ -n "$policy" ]; then
    for value in Blur=1 LowCPUusage=1 SFX=0 Volume=0; do
      "$WINE_SESSION_LOADER" reg add "$policy_key" /v "${value%%=*}" /t REG_SZ /d "${value#*=}" /f \
        >>"$session/shot-reg.log" 2>&1 </dev/null
    done
  fi
  "$WINE_SESSION_LOADER" "$build/halvorine.scr" /c >"$session/shot-run.log" 2>&1 </dev/null &
  local program=$!
  for _ in $(seq 1 100); do
    geometry=$(xwininfo -name "$title" 2>/dev/null) && break
    sleep 0.2
  done
  [ -n "$geometry" ] || { echo "the window did not appear at $dpi dpi" >&2; exit 1; }
  # Let it paint; with a policy, also the tip of the locked control under the pointer, which rests
  # in the middle of the screen.
  if [ -n "$policy" ]; then sleep 5; else sleep 2; fi
  geometry=$(xwininfo -name "$title")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
  w=$(awk '/Width:/ {print $2}' <<<"$geometry")
  h=$(awk '/Height:/ {print $2}' <<<"$geometry")
  xwd -root -silent | convert xwd:- -crop "${w}x${h}+${x}+${y}" +repage "png:$png"
  "$session_script" stop "$session"
  session=
  wait "$program" || true
  echo "$png: ${w}x${h} at $dpi dpi"
}

if [ "${3:-}" = --policy ]; then
  shoot 96 "$out/config-window-policy.png" policy
  exit 0
fi
shoot 96 "$out/config-window-96dpi.png"
shoot 144 "$out/config-window-144dpi.png"
