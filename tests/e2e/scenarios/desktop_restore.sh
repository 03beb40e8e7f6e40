# Closed with its close button and started again without arguments, Dizad
# comes back with the same size and the same tabs, the one shown last in
# front. A folder deleted since is left out without a word.
source "$(dirname "$0")/../lib.sh"
e2e_begin
mkdir "$E2E_DIR/fixtures/one" "$E2E_DIR/fixtures/two"

e2e_start "$E2E_DIR/fixtures/one" "$E2E_DIR/fixtures/two"
xdotool windowsize "$E2E_WID" "$(e2e_dev 900)" "$(e2e_dev 600)"
size() { [ "$(xdotool getwindowgeometry --shell "$E2E_WID" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' ')" = "WIDTH=$1 HEIGHT=$2 " ]; }
e2e_check "the window was made smaller" e2e_wait size "$(e2e_dev 900)" "$(e2e_dev 600)"
e2e_click 261 54
e2e_check "the second tab is shown" e2e_wait e2e_titled "two — Dizad"
e2e_click $((900 - 34)) 19
e2e_check "the close button ends the program" e2e_wait e2e_gone "$E2E_PID"
wait "$E2E_PID" || e2e_fail "dizad did not end cleanly"
E2E_PID=""
e2e_check "the session was saved" test -s "$XDG_CONFIG_HOME/dizad/session.ini"

e2e_start
e2e_check "started again, it has the size it had" \
  test "${E2E_WW}x$E2E_WH" = "$(e2e_dev 900)x$(e2e_dev 600)"
e2e_check "the tab shown last is shown" e2e_wait e2e_titled "two — Dizad"
e2e_check "... as the second of two tabs" e2e_tab_light 261
e2e_check "the first tab is back" e2e_tab_dark 106
e2e_stop

rm -r "$E2E_DIR/fixtures/one"
e2e_start
e2e_check "a deleted folder is left out" e2e_wait e2e_titled "two — Dizad"
e2e_check "... the other is the only tab" e2e_tab_light 106
e2e_check "... without a word" e2e_not grep -q "fixtures/one" "$E2E_ERR"
e2e_stop
