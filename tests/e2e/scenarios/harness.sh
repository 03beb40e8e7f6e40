# The harness itself on the real window: a wait for a change of the screen
# really waits and sees the change, a wait for the old picture sees it come
# back, and a drag moves the pointer with the button held (dragging the tab
# bar moves the window, as there is no window manager to do it).
source "$(dirname "$0")/../lib.sh"
e2e_begin
e2e_start

# Screen coordinates: the probe without the window.
screen_probe() { E2E_WID="" e2e_probe "$@"; }
where() {
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$E2E_WID" | grep -E '^(X|Y)=')"
  echo "$X,$Y"
}
# A wait that is meant to give up: one second is enough, and quietly.
briefly() {
  local E2E_TIMEOUT=1
  "$@" 2>/dev/null
}
at() { [ "$(where)" = "$1" ]; }

# The first folder (the drive overview) fills in after the first paint.
e2e_check "the start-up picture settles" e2e_settled 0 0 1185 654
before=$(E2E_WID="" e2e_grab screen-before)
e2e_check "no change is seen while nothing changes" \
  e2e_not briefly screen_probe wait-differ "$before"
screen_probe wait-differ "$before" &
waiter=$!
xdotool windowmove "$E2E_WID" 0 0
e2e_check "the waiter sees the window move" wait "$waiter"
e2e_check "the window moved" at 0,0
e2e_check "the screen differs from before" e2e_differs "$(E2E_WID="" e2e_grab screen-moved)" "$before"
e2e_check "a short wait for the old picture gives up" \
  e2e_not briefly screen_probe wait-same "$before"
xdotool windowmove "$E2E_WID" "$E2E_WX" "$E2E_WY"
e2e_check "the old picture comes back" screen_probe wait-same "$before"

# Dragging the tab bar by (100, 50) moves the window by as much.
e2e_drag 600 30 700 80
e2e_check "the drag moved the window" \
  e2e_wait at "$((E2E_WX + $(e2e_dev 100))),$((E2E_WY + $(e2e_dev 50)))"
e2e_stop
