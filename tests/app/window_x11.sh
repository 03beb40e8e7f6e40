#!/usr/bin/env bash
# Starts Dizad on the X display of xvfb-run, waits for its window, checks the
# window's size and rounded corners from a screenshot, then ends the program
# with SIGTERM and expects a clean exit.
#   window_x11.sh DIZAD PROBE OUT.png [SCALE]
# SCALE (default 1) runs the program with QT_SCALE_FACTOR=SCALE, as on a
# high-density screen: the window then has SCALE times the pixels, and its
# rounded corners too.
set -euo pipefail
dizad=$1 probe=$2 out=$3 scale=${4:-1}
export QT_QPA_PLATFORM=xcb
# A first start of its own: no saved window from an earlier run, no
# session bus that would hand the start over to a running Dizad.
scratch=$(mktemp -d)
export XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
if [ "$scale" != 1 ]; then
  export QT_SCALE_FACTOR=$scale
fi

"$dizad" &
pid=$!
trap 'kill -9 $pid 2>/dev/null || true; rm -rf "$scratch"' EXIT

wid=$(timeout 30 xdotool search --sync --onlyvisible --name 'Dizad' | head -n 1)
if [ -z "$wid" ]; then
  echo "the Dizad window did not appear"
  exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window $wid at $X,$Y size ${WIDTH}x$HEIGHT"

# The probe itself looks at device pixels, unscaled.
QT_SCALE_FACTOR=1 "$probe" "$out" "$X" "$Y" "$WIDTH" "$HEIGHT" "$scale"
echo "screenshot: $out"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
trap - EXIT
rm -rf "$scratch"
if [ "$status" -ne 0 ]; then
  echo "dizad exited with status $status after SIGTERM"
  exit 1
fi
echo "dizad ended cleanly"
