# The path bar's back and forward buttons: dimmed while there is nowhere to
# go, lit once there is; back returns to the first folder and forward goes
# on again, each lighting or dimming as the history says. Switching tabs
# shows the other tab's place and history.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/start"
mkdir -p "$dir/inner" "$E2E_DIR/fixtures/other"
E2E_ENV=(DIZAD_LOG_STDERR=1 DIZAD_TEST_HOOKS=1)
e2e_start "$dir" "$E2E_DIR/fixtures/other"
# The last place the path bar was told to show.
shown() { [ "$(grep '^path bar: ' "$E2E_ERR" | tail -1)" = "path bar: $1" ]; }
back=(5 620 30 28)
forward=(36 620 28 28)
e2e_check "the folder card is shown" e2e_wait e2e_drawn 15 135 270 143
e2e_check "the bar shows the folder" e2e_wait shown "$dir"
e2e_settled 0 615 1185 39
dim_back=$(e2e_grab dim-back "${back[@]}")
dim_forward=$(e2e_grab dim-forward "${forward[@]}")

# Nowhere to go: the buttons do nothing.
e2e_click 19 634
e2e_click 50 634
e2e_check "the dimmed buttons went nowhere" e2e_not e2e_wait -t 1 e2e_not shown "$dir"

e2e_double_click 150 200
e2e_check "the sub-folder is shown" e2e_wait shown "$dir/inner"
e2e_check "back lights up" e2e_wait_differ "$dim_back" "${back[@]}"
e2e_check "forward stays dimmed" e2e_same "$dim_forward" "$(e2e_grab f1 "${forward[@]}")"

e2e_click 19 634
e2e_check "back returns to the first folder" e2e_wait shown "$dir"
e2e_move 600 300
e2e_check "back is dimmed again" e2e_wait_same "$dim_back" "${back[@]}"
e2e_check "forward lights up" e2e_wait_differ "$dim_forward" "${forward[@]}"

e2e_click 50 634
e2e_check "forward goes to the sub-folder again" e2e_wait shown "$dir/inner"
e2e_move 600 300
e2e_check "forward is dimmed again" e2e_wait_same "$dim_forward" "${forward[@]}"
e2e_check "back is lit" e2e_differs "$dim_back" "$(e2e_grab b2 "${back[@]}")"

# The second tab has no history of its own.
e2e_key ctrl+F12
e2e_check "the other tab's folder is shown" e2e_wait shown "$E2E_DIR/fixtures/other"
e2e_check "back is dimmed in the other tab" e2e_wait_same "$dim_back" "${back[@]}"
e2e_key ctrl+shift+F12
e2e_check "the first tab's folder again" e2e_wait shown "$dir/inner"
e2e_check "back is lit again" e2e_wait_differ "$dim_back" "${back[@]}"
e2e_stop
