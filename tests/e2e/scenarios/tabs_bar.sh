# The tab bar as a user meets it: one tab on the drive overview at start,
# "+" opens another, resting on a tab shows it, a middle click closes a tab
# and closing the last opens a fresh overview; the bar moves the window, a
# double click maximises and restores, and the window's close button ends
# the program cleanly.
source "$(dirname "$0")/../lib.sh"
e2e_begin
e2e_start

FIRST=106 SECOND=261

e2e_check "the title names the overview" e2e_wait e2e_titled "Durov Udero — Dizad"
e2e_check "one tab, active" e2e_wait e2e_tab_light $FIRST
start=$(e2e_grab start 0 41 400 26)
e2e_check "no second tab" e2e_tab_dark $SECOND

e2e_click 13 54
e2e_check "+ opens a second tab, shown at once" e2e_wait e2e_tab_light $SECOND
e2e_check "the first tab is no longer active" e2e_wait e2e_tab_dark $FIRST

e2e_move $FIRST 54
e2e_check "resting on the first tab shows it" e2e_wait e2e_tab_dark $SECOND
e2e_move 600 300

e2e_click $SECOND 54 2
e2e_check "a middle click closes the second tab" e2e_wait_same "$start" 186 41 150 26
e2e_check "the first tab stays active" e2e_tab_light $FIRST
e2e_click $FIRST 54 2
e2e_check "closing the last tab opens a new overview" e2e_wait e2e_tab_light $FIRST
e2e_check "... still one tab" e2e_wait_same "$start" 186 41 150 26
e2e_check "... titled after it" e2e_titled "Durov Udero — Dizad"

where() {
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$E2E_WID" | grep -E '^(X|Y)=')"
  echo "$X,$Y"
}
at() { [ "$(where)" = "$1" ]; }
e2e_drag 600 20 680 60
e2e_check "dragging the bar moves the window" \
  e2e_wait at "$((E2E_WX + $(e2e_dev 80))),$((E2E_WY + $(e2e_dev 40)))"

# The maximise button shows what a click on it would do.
normal=$(e2e_grab normal 1105 5 28 28)
e2e_double_click 600 20
e2e_check "a double click maximises (the button offers restore)" e2e_wait_differ "$normal"
e2e_double_click 600 20
e2e_check "another restores" e2e_wait_same "$normal"

e2e_click 1151 19
e2e_check "the close button ends the program" e2e_wait e2e_gone "$E2E_PID"
wait "$E2E_PID" && E2E_STATUS=0 || E2E_STATUS=$?
E2E_PID=""
e2e_check "with status 0" [ "$E2E_STATUS" -eq 0 ]
