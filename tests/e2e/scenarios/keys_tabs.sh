# Tabs from the keyboard: Ctrl+T opens the drive overview in a new tab,
# Ctrl+Tab / Ctrl+Shift+Tab and Ctrl+PageDown / Ctrl+PageUp cycle, Alt+1
# and Alt+9 pick the first and the last, Ctrl+W closes the active tab,
# Ctrl+L takes a typed location, and Ctrl+Q closes the window.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/docs"
mkdir -p "$dir" "$E2E_DIR/fixtures/typed"
echo n >"$dir/notes.txt"
e2e_start "$dir"

FIRST=106 SECOND=261 THIRD=416
e2e_check "one tab on the folder" e2e_wait e2e_titled "docs — Dizad"
e2e_check "no second tab" e2e_tab_dark $SECOND

e2e_key ctrl+t
e2e_check "Ctrl+T opens the overview in a new tab" e2e_wait e2e_titled "Durov Udero — Dizad"
e2e_check "... shown as the active tab" e2e_wait e2e_tab_light $SECOND
e2e_key ctrl+t
e2e_check "a third" e2e_wait e2e_tab_light $THIRD
e2e_key ctrl+Tab
e2e_check "Ctrl+Tab wraps to the first" e2e_wait e2e_titled "docs — Dizad"
e2e_check "... whose tab is active" e2e_wait e2e_tab_light $FIRST
e2e_key ctrl+shift+Tab
e2e_check "Ctrl+Shift+Tab wraps to the last" e2e_wait e2e_tab_light $THIRD
e2e_key ctrl+Page_Up
e2e_check "Ctrl+PageUp goes left" e2e_wait e2e_tab_light $SECOND
e2e_key ctrl+Page_Down
e2e_check "Ctrl+PageDown goes right" e2e_wait e2e_tab_light $THIRD
e2e_key alt+1
e2e_check "Alt+1 picks the first" e2e_wait e2e_tab_light $FIRST
e2e_key alt+9
e2e_check "Alt+9 picks the last" e2e_wait e2e_tab_light $THIRD
e2e_key ctrl+w
e2e_check "Ctrl+W closes the active tab" e2e_wait e2e_tab_dark $THIRD
e2e_check "... and the one to its left is shown" e2e_wait e2e_tab_light $SECOND
e2e_key ctrl+w
e2e_check "again" e2e_wait e2e_titled "docs — Dizad"
e2e_check "one tab left" e2e_tab_dark $SECOND

e2e_key ctrl+l
e2e_key ctrl+a
e2e_type "$E2E_DIR/fixtures/typed"
e2e_key Return
e2e_check "Ctrl+L, a path and Enter go there" e2e_wait e2e_titled "typed — Dizad"
e2e_key ctrl+Tab
e2e_check "the only tab stays" e2e_wait e2e_titled "typed — Dizad"

e2e_key ctrl+q
e2e_check "Ctrl+Q closes the window" e2e_wait e2e_gone "$E2E_PID"
wait "$E2E_PID" && E2E_STATUS=0 || E2E_STATUS=$?
E2E_PID=""
e2e_check "... and the program ends cleanly" test "$E2E_STATUS" -eq 0
