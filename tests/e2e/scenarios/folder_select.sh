# A rubber band dragged over items selects them; a click on the folder's
# background clears the selection.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/files"
mkdir -p "$dir"
for i in 1 2 3 4 5 6; do echo "text $i" >"$dir/file$i.txt"; done
e2e_start "$dir"
# Wait for the first row of tiles (header 82..115, tiles from 135).
e2e_check "tiles are shown" e2e_wait e2e_drawn 15 135 270 74
e2e_settled 0 67 1140 548
plain=$(e2e_grab plain 15 135 1125 74)

# From the free band at the right edge over the first row.
e2e_drag 1146 300 100 150
# The pointer leaves the items, so only the selection can make them differ.
e2e_move 1146 500
e2e_check "the items under the band look selected" e2e_wait_differ "$plain" 15 135 1125 74
e2e_click 1146 500
e2e_check "a click on the background clears the selection" e2e_wait_same "$plain" 15 135 1125 74
e2e_stop
