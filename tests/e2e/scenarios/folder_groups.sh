# "dizad DIR" shows the folder's entries in groups, folders first; the wheel
# glides the content and turning it back returns to the top.
source "$(dirname "$0")/../lib.sh"
e2e_begin
# The bare explorer background is 0xc5c5c3; a group header is darker.
header_at() { [ "$(e2e_pixel "$1" "$2")" != "#c5c5c3" ]; }
dir="$E2E_DIR/fixtures/big"
mkdir -p "$dir/sub one" "$dir/sub two"
for i in $(seq -w 1 60); do echo "note $i" >"$dir/note$i.txt"; done
e2e_start "$dir"

# The first group's header band lies across the top of the folder area; the
# bare explorer background (0xc5c5c3) is all there is without groups.
e2e_check "a group header is painted at the top" \
  e2e_wait header_at 400 98
e2e_check "the header has text and an icon, not one colour" \
  e2e_wait e2e_drawn 15 82 400 33
e2e_check "folder cards below the header" \
  e2e_wait e2e_drawn 15 135 270 143

# The pointer rests on the free band at the right, so no item is hovered.
e2e_move 1146 400
e2e_settled 0 67 1140 548
top=$(e2e_grab top 0 67 1140 548)
e2e_wheel 1146 400 -1
e2e_check "one notch down moves the content" e2e_wait_differ "$top" 0 67 1140 548
e2e_wheel 1146 400 1
e2e_check "one notch back up shows the top again" e2e_wait_same "$top" 0 67 1140 548
e2e_stop
