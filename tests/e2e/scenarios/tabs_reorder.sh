# Dragging a tab past its neighbour moves it there, and dragging the
# window's right edge makes the window wider.
source "$(dirname "$0")/../lib.sh"
e2e_begin
for name in alpha beta gamma; do mkdir "$E2E_DIR/fixtures/$name"; done
E2E_ENV=(DIZAD_TEST_HOOKS=1)
e2e_start "$E2E_DIR/fixtures/alpha" "$E2E_DIR/fixtures/beta" "$E2E_DIR/fixtures/gamma"

e2e_check "alpha is shown" e2e_wait e2e_titled "alpha — Dizad"

# alpha (slot 31..181) to the second place; the next tab after it is then gamma.
e2e_drag 106 54 270 54
e2e_focus
e2e_key ctrl+F12
e2e_check "alpha moved between beta and gamma" e2e_wait e2e_titled "gamma — Dizad"

width() {
  local WIDTH
  eval "$(xdotool getwindowgeometry --shell "$E2E_WID" | grep -E '^WIDTH=')"
  echo "$WIDTH"
}
wide() { [ "$(width)" -eq "$((E2E_WW + $(e2e_dev 60)))" ]; }
e2e_drag 1183 300 1243 300
e2e_check "dragging the right edge widens the window" e2e_wait wide
e2e_stop
