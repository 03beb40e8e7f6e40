# The path bar is the window's sizing grip: dragging its background with the
# left button resizes the window; the right button does not.
source "$(dirname "$0")/../lib.sh"
e2e_begin
e2e_start
size() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$E2E_WID" | grep -E '^(WIDTH|HEIGHT)=')"
  echo "${WIDTH}x${HEIGHT}"
}
e2e_check "the window has its first size" [ "$(size)" = "${E2E_WW}x${E2E_WH}" ]
e2e_settled 0 615 1185 39

# The background between the drive buttons and the breadcrumb.
e2e_drag 153 634 153 634 "" 3
e2e_drag 153 634 153 714 "" 3
e2e_check "the right button resizes nothing" [ "$(size)" = "${E2E_WW}x${E2E_WH}" ]

e2e_drag 153 634 153 694
grown="${E2E_WW}x$((E2E_WH + $(e2e_dev 60)))"
e2e_check "dragging down 60 makes the window 60 taller" e2e_wait eval '[ "$(size)" = "$grown" ]'
# Near the right end the corner resizes both ways.
e2e_drag 1180 700 1140 680
both="$((E2E_WW - $(e2e_dev 40)))x$((E2E_WH + $(e2e_dev 40)))"
e2e_check "the corner makes it narrower and less tall" e2e_wait eval '[ "$(size)" = "$both" ]'
e2e_check "dizad keeps running" e2e_alive
e2e_stop
