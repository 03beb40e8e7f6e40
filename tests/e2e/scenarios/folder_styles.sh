# The style buttons of a group switch how its entries show, and every style
# draws them: the folder cards become tiles, icons or rows and come back as
# cards with the thumbnail button. A quick turn of the wheel counts every
# notch: ten fast notches end where ten slow ones do.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/styles"
mkdir -p "$dir/alpha/inner" "$dir/beta"
for i in $(seq -w 1 400); do echo "$i" >"$dir/note$i.txt"; done
e2e_start "$dir"
e2e_check "folder cards are shown" e2e_wait e2e_drawn 15 135 270 143
e2e_settled 15 82 1125 240
cards=$(e2e_grab cards 15 130 1125 150)

# The group header is 1125 wide from x 15: its style buttons lie at its
# right end, shown while the pointer is over the group.
button() { # button OFFSET: clicks the style button OFFSET from the group's right
  e2e_move 300 98
  e2e_click $((15 + 1125 - $1 + 14)) 98
}
button 185 # tiles
e2e_check "tiles replace the cards" e2e_wait_differ "$cards" 15 130 1125 150
e2e_check "the first folder is drawn as a tile" e2e_wait e2e_drawn 15 135 270 74
button 150 # icons
e2e_check "the first folder is drawn as an icon" e2e_wait e2e_drawn 15 135 96 84
button 115 # list
e2e_check "the first folder is drawn as a row" e2e_wait e2e_drawn 15 135 600 45
button 80 # thumbnails: the cards again
e2e_move 1146 400
e2e_check "the cards come back" e2e_wait_same "$cards" 15 130 1125 150

# Ten notches one at a time, each glide ended before the next.
e2e_settled 0 67 1140 548
for i in $(seq 1 10); do
  before=$(e2e_grab step 0 67 1140 548)
  e2e_wheel 1146 400 -1
  e2e_wait_differ "$before" 0 67 1140 548 || e2e_fail "notch $i did not move the folder"
  e2e_settled 0 67 1140 548
done
slow=$(e2e_grab slow)
e2e_wheel 1146 400 60
e2e_settled 0 67 1140 548
# Ten in a quick turn.
xdotool click --repeat 10 --delay 8 5
e2e_settled 0 67 1140 548
fast=$(e2e_grab fast)
e2e_check "ten quick notches go as far as ten slow ones" e2e_same "$slow" "$fast" 0 67 1140 548
e2e_stop
