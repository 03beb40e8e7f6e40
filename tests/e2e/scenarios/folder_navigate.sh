# A double click on a sub-folder's card shows that folder; the mouse's back
# button returns to the first one.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/home"
mkdir -p "$dir/inner"
for i in 1 2 3; do echo "$i" >"$dir/top$i.txt"; done
for i in 1 2 3 4 5 6 7 8 9; do : >"$dir/inner/picture$i.png"; done
e2e_start "$dir"
e2e_check "the folder card is shown" e2e_wait e2e_drawn 15 135 270 143
# Each folder is known by its first group's header: "Folders 1 Item" here,
# the pictures' group inside.
e2e_settled 15 82 1125 33
first=$(e2e_grab first 15 82 1125 33)

e2e_double_click 150 160
e2e_check "the sub-folder is shown" e2e_wait_differ "$first" 15 82 1125 33
e2e_settled 15 82 1125 33
inner=$(e2e_grab inner 15 82 1125 33)
e2e_click 1146 400 8
e2e_check "back shows the first folder again" e2e_wait_same "$first" 15 82 1125 33
e2e_click 1146 400 9
e2e_check "forward shows the sub-folder again" e2e_wait_same "$inner" 15 82 1125 33
e2e_stop
