# A folder shows its names in the order people read them: letter case and
# accents aside, numbers by value. Each tile, clicked and copied (Ctrl+C),
# puts its path on the clipboard, so the order is read as another program
# would read it.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/order"
mkdir -p "$dir"
expected=("Éclair.txt" "eclipse.txt" "File2.txt" "file10.txt" "notes.txt" "Thesis draft.txt")
# Made in another order than they are shown in.
for name in "Thesis draft.txt" "file10.txt" "notes.txt" "File2.txt" "eclipse.txt" "Éclair.txt"; do
  echo "$name" >"$dir/$name"
done
e2e_start "$dir"
clip_is() { [ "$(xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null)" = "$1" ]; }

# Two rows: four tiles, then two.
places=("150 170" "435 170" "720 170" "1005 170" "150 259" "435 259")
e2e_check "the last tile is shown" e2e_wait e2e_drawn 300 224 270 74
e2e_settled 0 67 1185 548
for i in "${!expected[@]}"; do
  # shellcheck disable=SC2086
  e2e_click ${places[$i]}
  e2e_key ctrl+c
  e2e_check "tile $((i + 1)) is ${expected[$i]}" e2e_wait clip_is "$dir/${expected[$i]}"
done
e2e_check "dizad keeps running" e2e_alive
e2e_stop
