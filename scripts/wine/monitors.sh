#!/usr/bin/env bash
# The monitors of a session on Xorg's dummy driver: its display, with one output per monitor, and
# the service that changes them when a program of the session asks (see wine-session.sh).
# wine-session.sh sources it for start_monitors_display and set_monitors; the service runs it as
#   monitors.sh serve DIR   (with the session's DISPLAY; acts until it is stopped)
# It shares the session's variables (dir, screen, and those it hands back).
# shellcheck disable=SC2034,SC2154
monitors_script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/monitors.sh

# Makes the mode WIDTHxHEIGHT at 60 Hz known to the display: short blanking, which the dummy
# driver takes as any other.
new_mode() {
  local width=$1 height=$2 total_width=$(($1 + 160)) total_height=$(($2 + 30))
  xrandr --newmode "${width}x${height}" \
    "$(awk -v w="$total_width" -v h="$total_height" 'BEGIN { printf "%.2f", w * h * 60 / 1e6 }')" \
    "$width" $((width + 48)) $((width + 80)) "$total_width" \
    "$height" $((height + 3)) $((height + 8)) "$total_height" +hsync -vsync
}

# Sets the outputs of the dummy-driver display to MONITORS; the others are switched off.
set_monitors() {
  local list=$1 monitors=() monitor left=0 top=0 index=0 args=() primary_seen=0
  IFS=, read -r -a monitors <<<"$list"
  if [ ${#monitors[@]} -lt 1 ] || [ ${#monitors[@]} -gt 16 ]; then
    echo "between 1 and 16 monitors, not: $list" >&2
    return 2
  fi
  # xrandr places outputs from 0,0: shift Windows' coordinates by the top-left corner.
  for monitor in "${monitors[@]}"; do
    [[ $monitor =~ ^([0-9]+)x([0-9]+)([+-][0-9]+)([+-][0-9]+)(\*?)$ ]] ||
      { echo "not a monitor: $monitor (WIDTHxHEIGHT+LEFT+TOP[*])" >&2; return 2; }
    left=$((BASH_REMATCH[3] < left ? BASH_REMATCH[3] : left))
    top=$((BASH_REMATCH[4] < top ? BASH_REMATCH[4] : top))
  done
  for monitor in "${monitors[@]}"; do
    [[ $monitor =~ ^([0-9]+)x([0-9]+)([+-][0-9]+)([+-][0-9]+)(\*?)$ ]]
    local mode=${BASH_REMATCH[1]}x${BASH_REMATCH[2]} output=DUMMY$index
    # Each output offers only the modes added to it; adding one twice is refused, harmlessly.
    # The driver knows no mode above 2048x1536: larger ones get a 60 Hz timing of their own.
    if ! xrandr --addmode "$output" "$mode" 2>/dev/null; then
      new_mode "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" 2>/dev/null || true
      xrandr --addmode "$output" "$mode" 2>/dev/null || true
    fi
    args+=(--output "$output" --mode "$mode"
      --pos "$((BASH_REMATCH[3] - left))x$((BASH_REMATCH[4] - top))")
    if [ -n "${BASH_REMATCH[5]}" ]; then
      # Windows puts the primary monitor's corner at 0,0.
      if [ "$((BASH_REMATCH[3]))" != 0 ] || [ "$((BASH_REMATCH[4]))" != 0 ]; then
        echo "the primary monitor is at +0+0, not: $monitor" >&2
        return 2
      fi
      args+=(--primary)
      primary_seen=1
    fi
    index=$((index + 1))
  done
  [ "$primary_seen" = 1 ] || { echo "no primary monitor (*) in: $list" >&2; return 2; }
  for ((; index < 16; index++)); do args+=(--output "DUMMY$index" --off); done
  xrandr "${args[@]}"
  # Only a full query makes the driver probe its outputs again, and Wine takes an output it
  # sees as disconnected for no monitor.
  xrandr >/dev/null
}

# Acts on the requests of the session's programs until it is stopped.
serve_monitor_requests() {
  local request=$dir/monitors.request taken=$dir/monitors.taken
  while sleep 0.05; do
    # Taken aside first, so a request placed meanwhile waits for the next round.
    mv "$request" "$taken" 2>/dev/null || continue
    if ! set_monitors "$(tr -d '[:space:]' <"$taken")" >>"$dir/monitors.log" 2>&1; then
      echo "request refused: $(cat "$taken")" >>"$dir/monitors.log"
    fi
    rm -f "$taken"
  done
}

# The session's display with the monitors in $screen, and the service; DISPLAY, XVFB_PID,
# MONITORS_REQUEST and MONITORS_HELPER_PID tell the session about them.
start_monitors_display() {
  local number_file=$dir/display config=$dir/xorg.conf
  rm -f "$number_file"
  # One dummy device: room for a framebuffer of the virtual size, whatever the monitors (two
  # 3840x2160 side by side at most).
  cat >"$config" <<'CONF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 262144
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 7680 3072
  EndSubSection
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
CONF
  # Like Xvfb, Xorg picks a free display itself and reports its number for wait_for_display.
  setsid Xorg -displayfd 3 -config "$config" -noreset -nolisten tcp -logfile "$dir/xorg.log" \
    3>"$number_file" >"$dir/xorg.out" 2>&1 </dev/null &
  XVFB_PID=$!
  wait_for_display || return 1
  export DISPLAY
  set_monitors "$screen" >"$dir/monitors.log" 2>&1 || { cat "$dir/monitors.log" >&2; return 1; }
  MONITORS_REQUEST=$dir/monitors.request
  rm -f "$MONITORS_REQUEST"
  setsid bash "$monitors_script" serve "$dir" </dev/null >/dev/null 2>&1 &
  MONITORS_HELPER_PID=$!
}

# Run, not sourced: the service.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -eu
  case "${1:-}" in
    serve)
      dir=$2
      serve_monitor_requests
      ;;
    *)
      echo "usage: $0 serve DIR" >&2
      exit 2
      ;;
  esac
fi
