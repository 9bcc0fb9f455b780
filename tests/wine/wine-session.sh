#!/usr/bin/env bash
# Starts or stops a session: a virtual display, a Wine prefix and one persistent wineserver.
# Usage: wine-session.sh start|stop DIR [DPI] [SCREEN]   (writes DIR/session.env for run-in-wine.sh)
#        wine-session.sh prefix DIR   (only makes the prefix, for a display that is already there;
#                                      writes DIR/prefix.env)
# DPI is the screen's dots per inch in this session, 96 unless given; SCREEN its size, 1280x1024
# unless given.
set -eu
action=$1
dir=$2
dpi=${3:-96}
screen=${4:-1280x1024}
mkdir -p "$dir"
# Wine takes only an absolute prefix path.
dir=$(cd "$dir" && pwd)
env_file=$dir/session.env
prefix_env_file=$dir/prefix.env
wine_dir=/usr/lib/wine

# Every prefix starts as a copy of one that wineboot made once for this source tree and that no
# program ever ran in: wineboot takes about a minute here, a copy seconds.
template=$(cd "$(dirname "$0")/../.." && pwd)/build/wine-prefix-template

# Whether a prefix lacks the 32-bit system: one made while 32-bit programs could not run has an
# empty syswow64 that wineboot does not repair, so with 32-bit Wine present it is made again.
lacks_32bit_system() {
  [ -f "$1/system.reg" ] && [ -x "$wine_dir/wine" ] &&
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
      WINEPREFIX="$template.new" "$wine_dir/wine64" wineboot --init >"$dir/wineboot.log" 2>&1 \
        </dev/null
      WINEPREFIX="$template.new" "$wine_dir/wineserver" -w
      mv "$template.new" "$template"
    fi
  ) 9>"$template.lock"
}

# The prefix in DIR, made once; the variables that every Wine program of the session runs with.
prepare_prefix() {
  export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
  if lacks_32bit_system "$WINEPREFIX"; then
    echo "making the Wine prefix again: it has no 32-bit system" >&2
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    make_template
    rm -rf "$WINEPREFIX"
    cp -a --reflink=auto "$template" "$WINEPREFIX"
  fi
  cat >"$prefix_env_file" <<ENV
export WINEPREFIX=$WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
ENV
}

stop_session() {
  if [ -f "$env_file" ]; then
    # shellcheck disable=SC1090
    . "$env_file"
    WINEPREFIX=$WINEPREFIX "$wine_dir/wineserver" -k >/dev/null 2>&1 || true
    if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    rm -f "$env_file"
  fi
}

start_display() {
  # Xvfb picks a free display itself and reports its number, so parallel sessions never collide.
  local number_file=$dir/display
  rm -f "$number_file"
  setsid Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$number_file" \
    >"$dir/xvfb.log" 2>&1 </dev/null &
  XVFB_PID=$!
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

case "$action" in
  start)
    stop_session
    start_display
    export DISPLAY
    prepare_prefix
    # Wine reads the screen's DPI from here when the wineserver starts.
    "$wine_dir/wine64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      >"$dir/reg.log" 2>&1 </dev/null
    # No window manager runs here to confirm that a hidden window is withdrawn, so Wine would wait
    # 2 s at every window it hides; windows that it keeps from a window manager need no such word.
    "$wine_dir/wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
      >>"$dir/reg.log" 2>&1 </dev/null
    "$wine_dir/wineserver" -w
    setsid "$wine_dir/wineserver" -p >"$dir/wineserver.log" 2>&1 </dev/null &
    {
      cat "$prefix_env_file"
      echo "export DISPLAY=$DISPLAY"
      echo "XVFB_PID=$XVFB_PID"
    } >"$env_file"
    ;;
  prefix)
    prepare_prefix
    ;;
  stop)
    stop_session
    ;;
  *)
    echo "usage: $0 start|stop|prefix DIR" >&2
    exit 2
    ;;
esac
