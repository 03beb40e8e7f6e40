# The path bar leads the tab: a breadcrumb block, the Home button, a drive
# button, and a typed location (Ctrl+L, a path, Return). A location that
# does not exist is reported in the notice area and the tab stays where it
# was. The cloud button opens the network's places.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/start"
mkdir -p "$dir/inner" "$E2E_DIR/fixtures/typed/deeper"
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "$dir/inner"
shown() { [ "$(grep '^path bar: ' "$E2E_ERR" | tail -1)" = "path bar: $1" ]; }
e2e_check "the bar shows the folder" e2e_wait shown "$dir/inner"
e2e_settled 0 615 1185 39

# The bar: back 5, forward 36, Home 69, the root drive 111, the breadcrumb
# from 163 with "Durov Udero" its first block and "/" the second.
e2e_click 300 634
e2e_check "the root block goes to /" e2e_wait shown "/"
e2e_click 220 634
e2e_check "the first block goes to the drive overview" e2e_wait shown 'QDrive:\'
e2e_click 85 634
e2e_check "Home goes home" e2e_wait shown "$HOME"
e2e_click 127 634
e2e_check "the drive button goes to its drive" e2e_wait shown "/"

e2e_key ctrl+l
e2e_key ctrl+a
e2e_type "$E2E_DIR/fixtures/typed"
e2e_key Return
e2e_check "the typed folder is shown" e2e_wait shown "$E2E_DIR/fixtures/typed"
e2e_settled 0 67 1185 548
typed=$(e2e_grab typed 0 67 700 300)

# A relative path, from the entry opened by a click on the breadcrumb's
# empty space.
e2e_click 900 634
e2e_type "deeper"
e2e_key Return
e2e_check "a relative path goes below the folder shown" \
  e2e_wait shown "$E2E_DIR/fixtures/typed/deeper"
e2e_click 19 634
e2e_check "back" e2e_wait shown "$E2E_DIR/fixtures/typed"

e2e_key ctrl+l
e2e_type "$E2E_DIR/no such place"
e2e_key Return
e2e_check "the notice says why" e2e_wait_grep 'Cannot open ".*no such place": there is no such folder' "$E2E_ERR"
e2e_key Escape
e2e_check "the tab stays where it was" shown "$E2E_DIR/fixtures/typed"
e2e_check "and still shows that folder" e2e_same "$typed" "$(e2e_grab after 0 67 700 300)"

# The cloud button opens the network's places (or says why it cannot).
e2e_click 1160 634
e2e_check "the cloud button opens the network's places" \
  e2e_wait_grep '^path bar: network:///$|Cannot open "network:///"' "$E2E_ERR"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
