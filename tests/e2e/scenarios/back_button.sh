# The mouse's back and forward buttons (X buttons 8 and 9) and Alt+Left /
# Alt+Right over the window step the explorer's history. The explorer is a
# placeholder for now: it prints "explorer: back" / "explorer: forward" with
# DIZAD_TRACE_NAV set, and that is what is checked here.
source "$(dirname "$0")/../lib.sh"
e2e_begin
E2E_ENV=(DIZAD_TRACE_NAV=1)
e2e_start

steps() { [ "$(grep -cx "explorer: $1" "$E2E_OUT" || true)" -eq "$2" ]; }

e2e_click 600 300 8
e2e_check "back button steps back" e2e_wait steps back 1
e2e_key alt+Left
e2e_check "Alt+Left steps back" e2e_wait steps back 2
e2e_click 600 30 9
e2e_check "forward button over the tab bar steps forward" e2e_wait steps forward 1
e2e_key alt+Right
e2e_check "Alt+Right steps forward" e2e_wait steps forward 2
e2e_check "no step too many" steps back 2
e2e_stop
