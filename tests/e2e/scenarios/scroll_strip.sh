# The strip at the folder area's right edge: hovering it widens it into the
# folder's group list; a click on an entry brings that group to the top, the
# wheel over the strip steps from group to group and back, and moving the
# pointer along the strip scrolls the folder.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/mixed"
mkdir -p "$dir/sub one" "$dir/sub two" "$dir/sub three"
for i in $(seq -w 1 40); do echo "note $i" >"$dir/note$i.txt"; done
for i in $(seq -w 1 24); do : >"$dir/picture$i.png"; done
for i in $(seq -w 1 12); do : >"$dir/song$i.mp3"; done
e2e_start "$dir"
e2e_check "the first group is painted" e2e_wait e2e_drawn 15 82 400 33

# Window coordinates: the folder area runs from y 67 to 615; the collapsed
# strip is its right 32 units (x 1153..1185), widened it takes 250 (from x
# 935); the track runs from y 87 to 595 on the strip's right 32 units. The
# entries lie at x 945, from y 87, 50 apart.
folder=(0 67 930 548)
header=(15 82 915 33)
widened=(935 67 250 548)
list=(945 87 188 175)
entry() { echo $((87 + 50 * $1 + 12)); }

e2e_move 1146 400 # the free band between the groups and the strip
e2e_settled 0 67 1185 548
collapsed=$(e2e_grab collapsed "${widened[@]}")
e2e_grab collapsed-window >/dev/null

# Entering at the top of the track: the strip widens, the folder stays at
# its top.
e2e_move 1170 87
e2e_check "the strip widens when the pointer comes" e2e_wait_differ "$collapsed" "${widened[@]}"
e2e_check "it lists the groups" e2e_wait e2e_drawn "${list[@]}"
e2e_settled 0 67 1185 548
top=$(e2e_grab top "${folder[@]}")
e2e_grab widened-window >/dev/null

# A click on the third entry brings its group to the top: the header band at
# the top of the folder is another group's.
e2e_move 1040 "$(entry 2)"
e2e_click 1040 "$(entry 2)"
e2e_check "the third group comes to the top" e2e_wait_differ "$top" "${header[@]}"
e2e_check "its header lies at the top" e2e_wait e2e_drawn "${header[@]}"
e2e_settled "${folder[@]}"
third=$(e2e_grab third "${folder[@]}")
e2e_grab entry-clicked-window >/dev/null

# The wheel over the strip (below the entries, off the track): one notch on
# to the next group, one back to the third again, one more back to the
# second, and back to the top.
e2e_wheel 1040 500 -1
e2e_check "a notch down goes to the next group" e2e_wait_differ "$third" "${header[@]}"
e2e_wheel 1040 500 1
e2e_check "a notch back returns to the third group" e2e_wait_same "$third" "${folder[@]}"
e2e_wheel 1040 500 1
e2e_check "another notch back goes to the second group" e2e_wait_differ "$third" "${header[@]}"
e2e_wheel 1040 500 1
e2e_check "and one more to the top" e2e_wait_same "$top" "${folder[@]}"

# Along the track: the middle of the strip is the middle of the folder, its
# top the top.
e2e_move 1170 341
e2e_check "the pointer along the strip scrolls" e2e_wait_differ "$top" "${folder[@]}"
e2e_move 1170 87
e2e_check "back at the strip's top shows the folder's top" e2e_wait_same "$top" "${folder[@]}"

# Leaving narrows it again, the folder where the pointer left it.
e2e_move 600 640
e2e_check "leaving narrows the strip" e2e_wait_same "$collapsed" "${widened[@]}"
e2e_stop
