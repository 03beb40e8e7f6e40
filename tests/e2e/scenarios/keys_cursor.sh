# The arrow keys move a cursor through the items as they are laid out: the
# first press lands on the first item, each press moves the selection with
# the cursor, Ctrl moves the cursor alone, Escape clears the selection.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/docs"
mkdir -p "$dir"
for name in alpha beta delta gamma omega; do echo "$name" >"$dir/$name.txt"; done
e2e_start "$dir"

# A row of four tiles and a shorter one below:
#   alpha beta delta gamma
#   omega
A="15 135 270 74" B="300 135 270 74" D="585 135 270 74" O="15 224 270 74"
e2e_check "the tiles are shown" e2e_wait e2e_drawn $O
e2e_settled 0 67 1185 548
e2e_move 1146 600
rest=$(e2e_grab rest 0 67 1185 548)

e2e_key Right
e2e_check "the first key puts the cursor on the first item" e2e_wait_differ "$rest" $A
e2e_check "... and nowhere else" e2e_same "$rest" "$(e2e_grab one 0 67 1185 548)" $B
first=$(e2e_grab first 0 67 1185 548)

e2e_key Right
e2e_check "right moves it to the second item" e2e_wait_differ "$rest" $B
e2e_check "the first item is left as it was" e2e_wait_same "$rest" $A
second=$(e2e_grab second 0 67 1185 548)

e2e_key Down
e2e_check "down from the second column lands on the shorter row below" e2e_wait_differ "$rest" $O
e2e_check "the second item is left" e2e_wait_same "$rest" $B
e2e_key Up
e2e_check "up goes to the nearest item above, the first" e2e_wait_same "$first" 0 67 1185 548
e2e_key Right
e2e_check "right: the second again" e2e_wait_same "$second" 0 67 1185 548
e2e_key ctrl+Right
e2e_check "ctrl moves the cursor alone" e2e_wait_differ "$rest" $D
moved=$(e2e_grab moved 0 67 1185 548)
e2e_check "the selection stays on the second item" e2e_differs "$rest" "$moved" $B
e2e_check "... drawn apart from the item with the cursor" e2e_differs "$second" "$moved" $B
e2e_check "the cursor's frame is not the selection" \
  e2e_differs "$first" "$moved" 585 135 270 74

e2e_key Escape
e2e_check "escape clears the selection" e2e_wait_same "$rest" $B
e2e_check "dizad keeps running" e2e_alive
e2e_stop
