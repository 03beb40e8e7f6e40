#!/usr/bin/env bash
# Starts Dizad at scale 2 on the X display of xvfb-run, whose screen holds
# less than the window's own size at that scale, and checks that the window
# opens inside the screen, as large as it allows, centred; then ends the
# program with SIGTERM.
#   window_fits.sh DIZAD SCALE
set -euo pipefail
dizad=$1 scale=$2
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale
# A first start of its own: no saved window from an earlier run, no
# session bus that would hand the start over to a running Dizad.
scratch=$(mktemp -d)
export XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS

read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
"$dizad" &
pid=$!
trap 'kill -9 $pid 2>/dev/null || true; rm -rf "$scratch"' EXIT

wid=$(timeout 30 xdotool search --sync --onlyvisible --name 'Dizad' | head -n 1)
if [ -z "$wid" ]; then
  echo "the Dizad window did not appear"
  exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window at $X,$Y size ${WIDTH}x$HEIGHT on a ${screen_w}x$screen_h screen"
status=0
if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt "$screen_w" ] ||
  [ $((Y + HEIGHT)) -gt "$screen_h" ]; then
  echo "the window does not lie inside the screen"
  status=1
fi
# The screen is smaller than the window wants in one direction at least:
# the window takes all of it there.
want_w=$(awk -v s="$scale" 'BEGIN { printf "%d", 1185 * s + 0.5 }')
want_h=$(awk -v s="$scale" 'BEGIN { printf "%d", 654 * s + 0.5 }')
if [ "$want_w" -gt "$screen_w" ] && [ $((screen_w - WIDTH)) -gt "$scale" ]; then
  echo "the window is narrower than the screen allows"
  status=1
fi
if [ "$want_h" -gt "$screen_h" ] && [ $((screen_h - HEIGHT)) -gt "$scale" ]; then
  echo "the window is lower than the screen allows"
  status=1
fi
# Centred, within a device pixel or two of rounding.
dx=$((X - (screen_w - WIDTH) / 2)) dy=$((Y - (screen_h - HEIGHT) / 2))
if [ "${dx#-}" -gt "$scale" ] || [ "${dy#-}" -gt "$scale" ]; then
  echo "the window is not centred"
  status=1
fi

kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
rm -rf "$scratch"
exit $status
